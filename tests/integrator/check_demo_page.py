#!/usr/bin/env python3
"""Opens the demo's index.html in headless Chromium, as an operator's browser
would from the output folder (no server), and checks that the page lists every
object of report.json and that every image on it loads.

usage: check_demo_page.py CHROMIUM OUTDIR
"""
import html.parser
import json
import os
import subprocess
import sys
import tempfile

# Runs in the page once everything loaded: the result goes into an attribute
# of the body, which --dump-dom prints.
CHECK = """
<script>
window.addEventListener('load', function () {
  var imgs = Array.prototype.slice.call(document.images);
  var broken = imgs.filter(function (i) { return !(i.complete && i.naturalWidth > 0); })
                   .map(function (i) { return i.getAttribute('src'); });
  document.body.setAttribute('data-image-check',
      JSON.stringify({total: imgs.length, broken: broken}));
});
</script>
"""


class BodyAttrs(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.check = None
        self.sections = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "body" and "data-image-check" in a:
            self.check = json.loads(a["data-image-check"])
        if tag == "section" and a.get("id", "").startswith("object-"):
            self.sections.append(int(a["id"][len("object-"):]))


def main():
    chromium, out = sys.argv[1], os.path.abspath(sys.argv[2])
    with open(os.path.join(out, "report.json"), encoding="utf-8") as f:
        report = json.load(f)
    with open(os.path.join(out, "index.html"), encoding="utf-8") as f:
        page = f.read()
    if "</body>" not in page:
        sys.exit("index.html has no body end")
    # The probe sits beside index.html so that its relative links resolve alike.
    fd, probe = tempfile.mkstemp(prefix=".index-check-", suffix=".html", dir=out)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(page.replace("</body>", CHECK + "</body>"))
        with tempfile.TemporaryDirectory() as profile:
            run = subprocess.run(
                [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--allow-file-access-from-files", "--user-data-dir=" + profile,
                 "--virtual-time-budget=10000", "--dump-dom", "file://" + probe],
                capture_output=True, text=True, timeout=120)
    finally:
        os.unlink(probe)
    if run.returncode != 0:
        sys.exit("chromium failed (%d):\n%s" % (run.returncode, run.stderr[-2000:]))
    parsed = BodyAttrs()
    parsed.feed(run.stdout)
    if parsed.check is None:
        sys.exit("the page's load check did not run; chromium printed:\n" + run.stdout[:2000])
    expected_ids = [o["objectId"] for o in report["objects"]]
    if parsed.sections != expected_ids:
        sys.exit("index.html shows objects %s, report.json lists %s" % (parsed.sections, expected_ids))
    # Every screenshot and accepted image of the report is an image on the page.
    expected_images = sum(len(o.get("screenshots", [])) + (1 if "image" in o else 0) for o in report["objects"])
    if parsed.check["total"] != expected_images:
        sys.exit("the page shows %d images, report.json names %d" % (parsed.check["total"], expected_images))
    if parsed.check["broken"]:
        sys.exit("images that do not load: %s" % ", ".join(parsed.check["broken"]))
    print("index.html: %d objects, %d images, all loaded" % (len(expected_ids), expected_images))


if __name__ == "__main__":
    main()

// qorvgui-demo: a booking-station host. It configures the library the way a
// police booking station would, opens one session and acquires a ten-print
// card object by object, writing what it receives: images, a JSON report and
// screenshots of the acquisition window as the operator saw it.
#include "DemoReport.h"
#include "DemoScenario.h"
#include "UnattendedOperator.h"
#include "qorvgui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::vector<int> objects;
    bool single = false;
    bool autoAccept = false;
    std::string scenarioFile;
    std::string outDir = "demo-output";
    int language = 0;  // Windows language identifier; 0: the library's English
    double waitLimit = 30;  // seconds of scenario time the window may wait on the operator
    // Sequence check: on for the ten-print card, off for an own object list
    // (whose order the check may refuse) unless asked for.
    enum class Check { Default, On, Off } sequenceCheck = Check::Default;
    // Reasons the host declares before a slap: object, finger index, reason.
    struct Preset {
        int objectId, index, reason;
    };
    std::vector<Preset> presets;
    // The unattended operator skips each slap and answers the unavailability
    // dialog with this reason for every finger (0: no skipping).
    int skipReason = 0;
};

// Ten-print card order: the slaps first, so that every rolled finger can be
// checked against its slap, then the rolled fingers right thumb to left little.
const std::vector<int> kTenPrintCard = {23, 22, 21, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

void usage() {
    std::cout <<
        "usage: qorvgui-demo [--objects ID,ID,...] [--single] [--auto] [--language ID] [--scenario FILE] [--out DIR]\n"
        "                    [--sequence-check | --no-sequence-check] [--wait-limit SECONDS]\n"
        "  --objects   scanned-object IDs to acquire (default: the ten-print card " "23,22,21,11..20)\n"
        "  --sequence-check     match every rolled finger against its slap (default for the\n"
        "              ten-print card; slaps must come before their rolled fingers)\n"
        "  --no-sequence-check  acquire without it (default with --objects)\n"
        "  --single    single mode (the window hides between objects) instead of sequence mode\n"
        "  --auto      accept automatically when the evaluation finds nothing to report\n"
        "  --language  Windows language identifier of the texts: 1031 German, 1036 French,\n"
        "              1040 Italian (default: English)\n"

        "  --scenario  simulator scenario (JSON) instead of the built-in one; examples beside\n"
        "              the demo: missing-finger-scenario.json (the right ring finger missing; with\n"
        "              --objects 23 --unavailable 23:2:1 --skip-with-reason 1 its reason box shows\n"
        "              the host's reason), bandaged-finger-scenario.json (the right ring finger\n"
        "              bandaged; with --objects 23 --skip-with-reason 2 the dialog is answered);\n"
        "              without \"controls\" of its own it gets the built-in operator: the panel's\n"
        "              accept button three seconds after each acquisition\n"
        "  --unavailable ID:INDEX:REASON  declare a finger of a slap unavailable before it is\n"
        "              acquired (reason 1 amputated, 2 bandaged or unprintable); repeatable\n"
        "  --skip-with-reason R  the operator skips every slap and answers the unavailability\n"
        "              dialog with reason R for each finger\n"
        "  --wait-limit  the unattended operator skips an object (and the report says why) when\n"
        "              its live preview has not captured within this many seconds, or nobody has\n"
        "              decided that long after its evaluation; seconds of the scenario's time,\n"
        "              scaled by its timeScale like every other duration (default 30)\n"
        "  --out       output folder (default demo-output)\n";
}

bool parseObjects(const std::string& list, std::vector<int>& out) {
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        try {
            size_t used = 0;
            int id = std::stoi(item, &used);
            if (used != item.size()) return false;
            out.push_back(id);
        } catch (...) {
            return false;
        }
    }
    return !out.empty();
}

int parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") { usage(); return 0; }
        else if (a == "--single") o.single = true;
        else if (a == "--auto") o.autoAccept = true;
        else if (a == "--sequence-check") o.sequenceCheck = Options::Check::On;
        else if (a == "--no-sequence-check") o.sequenceCheck = Options::Check::Off;
        else if (a == "--objects") {
            const char* v = value();
            if (!v || !parseObjects(v, o.objects)) {
                std::cerr << "qorvgui-demo: --objects needs a comma-separated list of object IDs\n";
                return 2;
            }
        } else if (a == "--language") {
            const char* v = value();
            try {
                std::size_t used = 0;
                o.language = v ? std::stoi(v, &used) : 0;
                if (!v || used != std::string(v).size()) throw std::invalid_argument(a);
            } catch (...) {
                std::cerr << "qorvgui-demo: --language needs a Windows language identifier such as 1031\n";
                return 2;
            }
        } else if (a == "--scenario") {
            const char* v = value();
            if (!v) { std::cerr << "qorvgui-demo: --scenario needs a file\n"; return 2; }
            o.scenarioFile = v;
        } else if (a == "--unavailable") {
            const char* v = value();
            Options::Preset p{};
            if (!v || std::sscanf(v, "%d:%d:%d", &p.objectId, &p.index, &p.reason) != 3) {
                std::cerr << "qorvgui-demo: --unavailable needs ID:INDEX:REASON, e.g. 23:2:1\n";
                return 2;
            }
            o.presets.push_back(p);
        } else if (a == "--skip-with-reason") {
            const char* v = value();
            o.skipReason = v ? std::atoi(v) : 0;
            if (o.skipReason != 1 && o.skipReason != 2) {
                std::cerr << "qorvgui-demo: --skip-with-reason needs 1 or 2\n";
                return 2;
            }
        } else if (a == "--wait-limit") {
            const char* v = value();
            try {
                std::size_t used = 0;
                o.waitLimit = v ? std::stod(v, &used) : 0;
                if (!v || used != std::string(v).size() || !(o.waitLimit > 0)) throw std::invalid_argument(a);
            } catch (...) {
                std::cerr << "qorvgui-demo: --wait-limit needs a number of seconds above 0\n";
                return 2;
            }
        } else if (a == "--out") {
            const char* v = value();
            if (!v) { std::cerr << "qorvgui-demo: --out needs a folder\n"; return 2; }
            o.outDir = v;
        } else {
            std::cerr << "qorvgui-demo: unknown argument " << a << "\n";
            usage();
            return 2;
        }
    }
    if (o.sequenceCheck == Options::Check::Default)
        o.sequenceCheck = o.objects.empty() ? Options::Check::On : Options::Check::Off;
    if (o.objects.empty()) o.objects = kTenPrintCard;
    return -1;
}

std::string lastErrorText() {
    const char* text = QORVGUI_GetLastError();
    return text ? text : "";
}

// The simulator takes its scenario through an extension call of its own; a
// real scanner library has none, and the demo then runs without one.
bool loadScenario(const std::string& json, std::string& error) {
    using LoadFn = int (*)(const char*);
    auto load = reinterpret_cast<LoadFn>(dlsym(RTLD_DEFAULT, "QorvSim_LoadScenario"));
    if (!load) return true;
    if (load(json.c_str()) != 0) {
        using ErrFn = const char* (*)();
        auto err = reinterpret_cast<ErrFn>(dlsym(RTLD_DEFAULT, "QorvSim_LastScenarioError"));
        error = err && err() ? err() : "the simulator refused the scenario";
        return false;
    }
    return true;
}

// A scenario without a control timeline of its own gets the demo's operator,
// the built-in scenario's; its time scale is what the wait limit follows.
// Text that is no JSON object is left for the simulator to refuse.
std::string withOperator(const std::string& json, double& timeScale) {
    timeScale = 1;
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) return json;
    if (auto it = doc.find("timeScale"); it != doc.end() && it->is_number() && it->get<double>() > 0)
        timeScale = it->get<double>();
    if (doc.contains("controls")) return json;
    const nlohmann::json builtIn = nlohmann::json::parse(kDemoScenario, nullptr, false);
    if (!builtIn.is_object() || !builtIn.contains("controls")) return json;
    doc["controls"] = builtIn["controls"];
    return doc.dump();
}

// Screenshots of the acquisition window: the library's windows are top-level
// widgets of this process, so the host can grab them while the call runs. The
// widgets carry the element names, and painted texts their text as the
// accessible name, which is how the camera tells what the window shows.
class WindowCamera {
public:
    explicit WindowCamera(QWidget* own) : own_(own) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { grab(); });
    }
    void start() {
        preview_ = last_ = QPixmap();
        verdict_ = previous_ = Shot{};
        started_ = std::chrono::steady_clock::now();
        timer_.start(150);
    }
    // After the call: the verdict is what the window showed once the
    // evaluation had ended, before accepting replaced it ("Saving image...").
    void stop() {
        timer_.stop();
        const QString final = window_ ? message(window_) : QString();
        if (!verdict_.shot.isNull() && verdict_.message == final && !previous_.shot.isNull()) verdict_ = previous_;
        window_ = nullptr;
    }
    const QPixmap& preview() const { return preview_; }
    // The window with the verdict, or the last picture when there never was one.
    const QPixmap& evaluated() const { return verdict_.shot.isNull() ? last_ : verdict_.shot; }
    std::string verdict() const { return verdict_.message.toStdString(); }

private:
    struct Shot {
        QPixmap shot;
        QString message;
    };
    static QString message(QWidget* w) {
        auto* m = w->findChild<QWidget*>("lblMessage");
        return m ? m->accessibleName() : QString();
    }
    // The evaluation has ended: Stop is off, Repeat is on.
    static bool evaluationShown(QWidget* w) {
        auto* stop = w->findChild<QWidget*>("cmdStop");
        auto* repeat = w->findChild<QWidget*>("cmdRepeat");
        return stop && repeat && !stop->isEnabled() && repeat->isEnabled();
    }
    void grab() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == own_ || !w->isVisible() || w->width() < 400) continue;
            QPixmap shot = w->grab();
            window_ = w;
            auto age = std::chrono::steady_clock::now() - started_;
            if (preview_.isNull() && age > std::chrono::milliseconds(700)) preview_ = shot;
            if (evaluationShown(w)) {
                const QString text = message(w);
                if (!verdict_.shot.isNull() && verdict_.message != text) previous_ = verdict_;
                verdict_ = {shot, text};
            }
            last_ = shot;
            return;
        }
    }
    QWidget* own_;
    QPointer<QWidget> window_;
    QTimer timer_;
    QPixmap preview_, last_;
    Shot verdict_, previous_;
    std::chrono::steady_clock::time_point started_;
};

// Qt's offscreen platform says at every window what it cannot do (raise a
// window, size hints); the demo's console is for the acquisitions.
// The unattended operator of the skip examples: once a slap's evaluation is on
// the screen it presses Skip, and it answers the unavailability dialog with one
// reason for every finger shown, then OK.
class SkippingOperator {
public:
    SkippingOperator(QWidget* own, int reason) : own_(own), reason_(reason) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    }
    void start() {
        skipped_ = false;
        if (reason_ != 0) timer_.start(200);
    }
    void stop() { timer_.stop(); }

private:
    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == own_ || !w->isVisible()) continue;
            if (w->objectName() == "TfrmUnavailabilityReason") {
                for (QComboBox* box : w->findChildren<QComboBox*>())
                    if (box->isVisible() && box->count() >= reason_) {
                        box->setCurrentIndex(reason_ - 1);
                        emit box->activated(reason_ - 1);
                    }
                if (auto* ok = w->findChild<QAbstractButton*>("cmdOk")) ok->click();
                return;
            }
            auto* skip = w->findChild<QAbstractButton*>("cmdSkip");
            auto* repeat = w->findChild<QWidget*>("cmdRepeat");
            if (!skipped_ && skip && repeat && repeat->isEnabled() && skip->isEnabled()) {
                skipped_ = true;
                // The dialog is modal: the click returns only when it has closed.
                QTimer::singleShot(0, skip, [skip] { skip->click(); });
                return;
            }
        }
    }
    QWidget* own_;
    int reason_;
    bool skipped_ = false;
    QTimer timer_;
};

void quietOffscreenNotices(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtWarningMsg &&
        (msg.startsWith("This plugin does not support") || msg.startsWith("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

bool savePng(const std::vector<uint8_t>& raw, int w, int h, const std::string& path) {
    QImage img(raw.data(), w, h, w, QImage::Format_Grayscale8);
    return img.save(QString::fromStdString(path), "PNG");
}

// The flat object of the finger a slap hands out at host index `index`.
int flatObjectOf(int slapId, int index) {
    switch (slapId) {
        case 21: return index == 0 ? 6 : 1;
        case 22: return 7 + index;
        case 23: return 2 + index;
        case 24: return index == 0 ? 7 : 8;
        case 25: return 2 + index;
        case 33: return index == 0 ? 7 : 2;
        default: return 0;
    }
}

void configureStation() {
    // A booking station rates with NFIQ: 1-2 good, 3 medium, 4-5 bad.
    QORVGUI_SetFingerprintQualityAlgorithm(1);
    for (int id = 1; id <= 20; ++id) {
        QORVGUI_SetFingerprintQualityThresholds(id, 2, 3);
        QORVGUI_SetContrastThresholds(id, 100, 140);
    }
    for (int id : {21, 22, 23, 24, 25, 33}) QORVGUI_SetContrastThresholds(id, 100, 140);
    QORVGUI_SetProductNameW(u"QORVGUI Booking Station (demo)");
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (int rc = parseArgs(argc, argv, opt); rc >= 0) return rc;

    std::string scenario = kDemoScenario;
    if (!opt.scenarioFile.empty()) {
        std::ifstream f(opt.scenarioFile);
        if (!f) {
            std::cerr << "qorvgui-demo: cannot read scenario " << opt.scenarioFile << "\n";
            return 2;
        }
        std::stringstream s;
        s << f.rdbuf();
        scenario = s.str();
    }
    if (!QDir().mkpath(QString::fromStdString(opt.outDir))) {
        std::cerr << "qorvgui-demo: cannot create " << opt.outDir << "\n";
        return 2;
    }

    // Without a display the demo still runs, on Qt's offscreen platform with a
    // full-HD screen so that the window gets its normal layout.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString screen = QDir(QString::fromStdString(opt.outDir)).absoluteFilePath(".offscreen-screen.json");
        QFile f(screen);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(R"({ "screens": [ { "name": "demo", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96 } ] })");
        f.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen).toUtf8());
    }
    qInstallMessageHandler(quietOffscreenNotices);
    // A Qt host makes its application object before its first library call.
    QApplication app(argc, argv);
    QLabel station("Booking station demo: the acquisition window opens for each object.");
    station.setWindowTitle("Booking station");
    station.resize(360, 60);
    station.show();

    double timeScale = 1;
    scenario = withOperator(scenario, timeScale);
    std::string scenarioError;
    if (!loadScenario(scenario, scenarioError)) {
        std::cerr << "qorvgui-demo: scenario: " << scenarioError << "\n";
        return 2;
    }

    std::cout << "QORVGUI " << QORVGUI_GetVersion() << "\n";
    if (opt.language != 0 && QORVGUI_SetLanguage(opt.language) != 0) {
        std::cerr << "qorvgui-demo: language " << opt.language << ": " << lastErrorText() << " (code "
                  << QORVGUI_GetLastErrorCode() << ")\n";
        return 1;
    }
    configureStation();

    // The sequence check compares each rolled finger with the same finger of its
    // slap; a low score asks the operator to look again.
    int sessionOptions = soUnavailability;
    if (opt.sequenceCheck == Options::Check::On) sessionOptions |= soSequenceCheck;
    int rc = QORVGUI_StartAcquisitionSessionW(static_cast<QORVGUI_WindowHandle>(station.winId()), opt.single ? 0 : 1, u"Demo subject 0001", sessionOptions);
    if (rc != 0) {
        const demo::SessionFailure failure{QORVGUI_GetLastErrorCode(), lastErrorText()};
        std::cerr << "qorvgui-demo: cannot open a session: " << failure.text << " (code " << failure.code << ")\n";
        // The report says so, so that a run read from its folder is not taken for an empty card.
        std::string error;
        if (!demo::writeReport(opt.outDir, QORVGUI_GetVersion(), {}, error, &failure))
            std::cerr << "qorvgui-demo: " << error << "\n";
        return 1;
    }

    WindowCamera camera(&station);
    SkippingOperator skipper(&station, opt.skipReason);
    char limitText[64];
    std::snprintf(limitText, sizeof limitText, "%g s", opt.waitLimit);
    demo::UnattendedOperator person(
        &station, std::chrono::milliseconds(static_cast<long long>(opt.waitLimit * timeScale * 1000.0 + 0.5)), limitText);
    std::vector<demo::ObjectResult> results;
    bool failed = false;
    for (int id : opt.objects) {
        demo::ObjectResult r;
        r.objectId = id;
        r.name = demo::objectName(id);
        int32_t w = 0, h = 0;
        if (QORVGUI_GetImageSize(id, &w, &h) != 0) {
            r.result = 1;
            r.errorCode = QORVGUI_GetLastErrorCode();
            r.errorText = lastErrorText();
        } else {
            r.width = w;
            r.height = h;
            std::vector<uint8_t> image(static_cast<size_t>(w) * static_cast<size_t>(h));
            int options = aoSound;
            if (opt.autoAccept) options |= aoAutoAccept;
            // Slaps are segmented into their fingers (the sequence check needs it).
            const int fingers = (id == 22 || id == 23) ? 4 : ((id >= 21 && id <= 25) || id == 33) ? 2 : 0;
            if (fingers) options |= aoSegmentation;
            for (const Options::Preset& p : opt.presets)
                if (p.objectId == id && QORVGUI_SetFingerUnavailability(p.objectId, p.index, p.reason) != 0)
                    std::cerr << "qorvgui-demo: --unavailable " << p.objectId << ":" << p.index << ":" << p.reason
                              << ": " << lastErrorText() << "\n";
            camera.start();
            if (fingers) skipper.start();
            person.start();
            auto t0 = std::chrono::steady_clock::now();
            r.result = QORVGUI_AcquireImage(id, options, image.data(), nullptr, 0);
            r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            camera.stop();
            skipper.stop();
            person.stop();
            if (r.result == 2) r.skipReason = person.skipReason();
            r.operatorActions = person.actions();
            r.nfiq = QORVGUI_GetFingerprintQuality(1);
            r.score = QORVGUI_GetFingerprintQuality(2);
            r.unavailabilityReason = QORVGUI_GetFingerUnavailabilityReason();
            if (r.result == 1) {
                r.errorCode = QORVGUI_GetLastErrorCode();
                r.errorText = lastErrorText();
            }
            std::string base = opt.outDir + "/" + std::to_string(id);
            if (r.result == 0) {
                if (savePng(image, w, h, base + ".png")) r.image = std::to_string(id) + ".png";
                for (int i = 0; i < fingers; ++i) {
                    demo::SegmentResult s;
                    s.index = i;
                    uint8_t present = 0;
                    // A segment image has its finger's flat image size.
                    int32_t sw = 0, sh = 0;
                    QORVGUI_GetImageSize(flatObjectOf(id, i), &sw, &sh);
                    std::vector<uint8_t> segment(static_cast<size_t>(std::max(0, sw)) * static_cast<size_t>(std::max(0, sh)));
                    if (QORVGUI_GetSegmentationResult(i, 1, &present, &s.left, &s.top, &s.right, &s.bottom,
                                                      &s.reason, &s.quality, segment.empty() ? nullptr : segment.data()) == 0) {
                        s.present = present != 0;
                        const std::string name = std::to_string(id) + "-" + std::to_string(i + 1) + ".png";
                        if (s.present && !segment.empty() && savePng(segment, sw, sh, opt.outDir + "/" + name)) s.image = name;
                        r.segments.push_back(s);
                    }
                }
            }
            // A skipped slap hands back the reasons the operator gave.
            if (r.result == 2)
                for (int i = 0; i < fingers; ++i) {
                    demo::SegmentResult s;
                    s.index = i;
                    uint8_t present = 0;
                    if (QORVGUI_GetSegmentationResult(i, 1, &present, &s.left, &s.top, &s.right, &s.bottom, &s.reason,
                                                      &s.quality, nullptr) == 0) {
                        s.present = present != 0;
                        r.segments.push_back(s);
                    }
                }
            if (!camera.preview().isNull() && camera.preview().save(QString::fromStdString(base + "-preview.png")))
                r.screenshots.push_back(std::to_string(id) + "-preview.png");
            if (!camera.evaluated().isNull() && camera.evaluated().save(QString::fromStdString(base + "-evaluated.png")))
                r.screenshots.push_back(std::to_string(id) + "-evaluated.png");
            r.verdict = camera.verdict();
        }
        const std::string note = r.result == 1 ? "  " + r.errorText + " (code " + std::to_string(r.errorCode) + ")"
                                 : r.skipReason.empty() ? "" : "  " + r.skipReason;
        std::printf("%-22s %-9s quality %-4s %5.1f s%s\n", r.name.c_str(), demo::resultText(r.result),
                    r.nfiq >= 254 ? "--" : std::to_string(r.nfiq).c_str(), r.seconds, note.c_str());
        std::fflush(stdout);
        failed = failed || r.result == 1;
        results.push_back(r);
        if (r.result == 3) break;  // the operator broke the sequence
    }
    QORVGUI_StopAcquisitionSession();

    std::string error;
    if (!demo::writeReport(opt.outDir, QORVGUI_GetVersion(), results, error) ||
        !demo::writeIndexPage(opt.outDir, QORVGUI_GetVersion(), results, error)) {
        std::cerr << "qorvgui-demo: " << error << "\n";
        return 1;
    }
    return failed ? 1 : 0;
}

/*
 * Wraps libgettextpo so that the rest of the tool works with plain strings and structs instead of
 * gettext handles. Reading copies each live message out of the library's file object before that
 * object is freed; writing fills such an object in memory and hands it over in one call. Both pass
 * gettext the same pair of error callbacks, which append to the vector that a thread-local pointer
 * names for the length of the call. A fatal error does not come back to the caller: it ends the
 * process with status 2.
 */
#include "tools/qorvgui-lang/Po.h"

#include <gettext-po.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// gettext's reader keeps part of what it allocates for a file after the file is
// freed; the leak checker of the sanitizer build is not to count that.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libgettextpo\n";
}

namespace qorv::lang {
namespace {

// gettext's reader reports through these; they collect into the file being read.
thread_local std::vector<std::string>* gErrors = nullptr;

std::string where(const char* filename, std::size_t line) {
    std::string s = filename ? filename : "";
    if (line != static_cast<std::size_t>(-1) && line != 0) s += ":" + std::to_string(line);
    return s.empty() ? s : s + ": ";
}

void xerror(int severity, po_message_t, const char* filename, std::size_t line, std::size_t, int,
            const char* text) {
    const std::string message = where(filename, line) + (text ? text : "");
    if (severity == PO_SEVERITY_FATAL_ERROR) {
        // gettext requires that this does not return.
        std::fprintf(stderr, "qorvgui-lang: %s\n", message.c_str());
        std::exit(2);
    }
    // Warnings end here: they neither reach PoFile::errors nor make writePo() fail.
    if (severity == PO_SEVERITY_ERROR && gErrors) gErrors->push_back(message);
}

void xerror2(int severity, po_message_t m1, const char* f1, std::size_t l1, std::size_t c1, int ml1,
             const char* t1, po_message_t, const char* f2, std::size_t l2, std::size_t c2, int ml2,
             const char* t2) {
    // One problem told in two places. The first half is lowered from fatal to error, because a
    // fatal one would exit before the second half is handled.
    xerror(severity == PO_SEVERITY_FATAL_ERROR ? PO_SEVERITY_ERROR : severity, m1, f1, l1, c1, ml1, t1);
    xerror(severity, nullptr, f2, l2, c2, ml2, t2);
}

const po_xerror_handler kHandler = {xerror, xerror2};

std::string text(const char* s) { return s ? s : ""; }

struct FileCloser {
    void operator()(po_file_t f) const { po_file_free(f); }
};
struct IteratorCloser {
    void operator()(po_message_iterator_t it) const { po_message_iterator_free(it); }
};

}  // namespace

PoFile readPo(const std::string& path) {
    PoFile out;
    // The callbacks carry no user argument, so the target goes through this pointer. It is reset
    // right after the call, or it would dangle once `out` is gone.
    gErrors = &out.errors;
    std::unique_ptr<std::remove_pointer_t<po_file_t>, FileCloser> file(po_file_read(path.c_str(), &kHandler));
    gErrors = nullptr;
    if (!file) {
        // Callers tell failure by `errors`, so a null file must leave at least one entry there.
        if (out.errors.empty()) out.errors.push_back(path + ": cannot be read");
        return out;
    }
    // gettext hands out a copy of the header despite the const.
    if (const char* header = po_file_domain_header(file.get(), nullptr)) {
        out.header = header;
        std::free(const_cast<char*>(header));
    }
    // Declared after `file` and so destroyed before it: the iterator must not outlive the file it
    // walks.
    std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, IteratorCloser> it(
        po_message_iterator(file.get(), nullptr));
    while (po_message_t m = po_next_message(it.get())) {
        if (po_message_is_obsolete(m)) continue;
        const std::string msgid = text(po_message_msgid(m));
        if (msgid.empty() && !po_message_msgctxt(m)) continue;  // the header
        out.entries.push_back({text(po_message_msgctxt(m)), msgid, text(po_message_msgstr(m)),
                               text(po_message_extracted_comments(m)), po_message_is_fuzzy(m) != 0,
                               po_message_is_format(m, "c-format") != 0});
    }
    return out;
}

bool writePo(const std::string& path, const std::string& header, const std::vector<PoEntry>& entries) {
    std::unique_ptr<std::remove_pointer_t<po_file_t>, FileCloser> file(po_file_create());
    std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, IteratorCloser> it(
        po_message_iterator(file.get(), nullptr));
    po_message_t h = po_message_create();
    po_message_set_msgid(h, "");
    po_message_set_msgstr(h, header.c_str());
    po_message_insert(it.get(), h);
    for (const PoEntry& e : entries) {
        po_message_t m = po_message_create();
        // Set even when empty: without a context, an entry with an empty msgid would count as a
        // second header.
        po_message_set_msgctxt(m, e.context.c_str());
        po_message_set_msgid(m, e.msgid.c_str());
        po_message_set_msgstr(m, e.msgstr.c_str());
        if (!e.comment.empty()) po_message_set_extracted_comments(m, e.comment.c_str());
        if (e.cFormat) po_message_set_format(m, "c-format", 1);
        if (e.fuzzy) po_message_set_fuzzy(m, 1);
        po_message_insert(it.get(), m);
    }
    std::vector<std::string> errors;
    gErrors = &errors;
    const bool written = po_file_write(file.get(), path.c_str(), &kHandler) != nullptr;
    gErrors = nullptr;
    // Either sign of failure counts, a null result or a collected error.
    return written && errors.empty();
}

std::string headerField(const std::string& header, const std::string& field) {
    char* v = po_header_field(header.c_str(), field.c_str());
    // The field comes back as a malloc'ed copy, or null when absent; text() and free() both take
    // null.
    std::string out = text(v);
    std::free(v);
    return out;
}

}  // namespace qorv::lang

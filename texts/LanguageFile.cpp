/*
 * Turns the bytes of a language file into translation tables and back. Reader walks the bytes once
 * with a single cursor, switching between lines that end in CR LF and table bodies of a declared
 * length, and gives either all tables or only an error text. Both parseLanguageFile overloads and
 * readLanguageFile end in that parser, and writeLanguageFile builds the same layout. The checksum
 * stands in the end line, so it is compared last and an error of structure is reported before a
 * mismatch.
 */
#include "texts/LanguageFile.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

namespace qorv::texts {
namespace {

constexpr char kDelimiter = kLanguageDelimiter;
constexpr std::string_view kLineEnd = "\r\n";
// "Table" lines name their class and a byte count of at most this many digits.
constexpr std::size_t kMaxCountDigits = 9;

// Shared by Reader and writeLanguageFile, so both sides compute the checksum alike. The first
// call, with Z_NULL, only fetches zlib's start value.
std::uint32_t crc32Of(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as uInt; our files are far below its limit.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return static_cast<std::uint32_t>(crc);
}

// Fills the digits from the right, four bits at a time, and keeps leading zeros: 0x1A2B becomes
// "00001A2B". hex() insists on exactly this width.
std::string hex8(std::uint32_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(8, '0');
    for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kDigits[v & 0xF];
    return s;
}

// Accepts digits only, so a sign, a blank or an empty field gives nothing. The length limit keeps
// the value at 999999999 or less, which cannot overflow even a 32-bit size_t. Leading zeros pass:
// "007" is 7.
std::optional<std::size_t> decimal(std::string_view s) {
    if (s.empty() || s.size() > kMaxCountDigits) return std::nullopt;
    std::size_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::size_t>(c - '0');
    }
    return v;
}

// The inverse of hex8: lower-case digits are refused, and eight digits of four bits fill the
// 32-bit result exactly.
std::optional<std::uint32_t> hex(std::string_view s) {
    if (s.size() != 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v;
}

// The fields of a line "name<01>f1<01>f2<01>": the name first, then each field.
// A line without the closing delimiter is malformed.
std::optional<std::vector<std::string_view>> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(kDelimiter, start);
        if (at == std::string_view::npos) {
            // `start` stands just after the last delimiter, so it equals the line's length only
            // when the line ended with one. "End<01>4<01>" gives two fields, while "End<01>4"
            // leaves the "4" over and fails.
            if (start != line.size()) return std::nullopt;
            // Only an empty line gets here without a field. Its one empty field lets run() read
            // fs[0] without a check of its own.
            if (fields.empty()) fields.push_back(line);
            return fields;
        }
        fields.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

// Single-pass parser over bytes it does not own, which must outlive it. The cursor only moves
// forward: line() takes it past a CR LF, and run() past a table body.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    LanguageFileContent run() {
        if (bytes_.empty()) return fail("the file is empty");
        auto header = line();
        if (!header || *header != kLanguageFileHeader) return fail("not a language file (the header text is missing)");
        auto format = line();
        if (!format) return fail(truncated("before its format line"));
        auto f = fieldsOf(*format);
        if (!f || f->size() != 2 || (*f)[0] != "Format") return fail("the format line is malformed");
        // Compared as text, not as a number, so "01" is refused although "1" is accepted.
        if ((*f)[1] != std::to_string(kLanguageFileFormat))
            return fail("format " + std::string((*f)[1]) + " is not supported (this library reads format " +
                        std::to_string(kLanguageFileFormat) + ")");
        std::set<std::string, std::less<>> classes;
        for (;;) {
            // Kept before line() moves the cursor, because the checksum covers the bytes up to
            // where the end line begins.
            const std::size_t lineStart = at_;
            auto l = line();
            if (!l) return fail(truncated("before its end line"));
            auto fields = fieldsOf(*l);
            if (!fields) return fail("a line after table " + std::to_string(content_.tables.size()) + " is malformed");
            const auto& fs = *fields;
            if (fs[0] == "End") return finish(fs, lineStart);
            if (fs[0] != "Table" || fs.size() != 3)
                return fail("expected a Table or End line after table " + std::to_string(content_.tables.size()));
            const std::string cls(fs[1]);
            if (cls.empty()) return fail("a Table line names no window class");
            const auto size = decimal(fs[2]);
            if (!size) return fail("table " + cls + ": the byte count '" + std::string(fs[2]) + "' is no number");
            // Compared with what is left instead of adding the size to the cursor, so the sum
            // cannot wrap. The cursor never passes the end, so the subtraction cannot go below
            // zero.
            if (*size > bytes_.size() - at_)
                return fail(truncated("inside table " + cls + " (" + std::to_string(*size) + " bytes declared, " +
                                      std::to_string(bytes_.size() - at_) + " left)"));
            // Class names must be unique because LanguageFileContent::find returns the first match
            // and would hide a second table.
            if (!classes.insert(cls).second) return fail("table " + cls + " appears twice");
            // The body is cut out by its length and not searched for a line end, so a CR LF inside
            // it does not end it.
            const std::string_view body = bytes_.substr(at_, *size);
            at_ += *size;
            auto parsed = parseTable(body);
            if (!parsed.table) return fail("table " + cls + ", " + parsed.error);
            if (parsed.table->className != cls)
                return fail("table " + cls + " carries the class name '" + parsed.table->className + "'");
            if (parsed.table->languageCount() < 2)
                return fail("table " + cls + " has one language column; a language file needs two or more");
            content_.tables.push_back(std::move(*parsed.table));
        }
    }

private:
    // Returns a fresh result, so the tables read before the error do not reach the caller.
    LanguageFileContent fail(std::string reason) {
        LanguageFileContent r;
        r.error = std::move(reason);
        return r;
    }

    static std::string truncated(const std::string& where) { return "the file is truncated " + where; }

    // The next line without its CR LF, or nothing when no CR LF is left.
    std::optional<std::string_view> line() {
        const std::size_t end = bytes_.find(kLineEnd, at_);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view l = bytes_.substr(at_, end - at_);
        at_ = end + kLineEnd.size();
        return l;
    }

    // Called with the cursor already behind the end line, so any difference from the total size is
    // trailing data. The fields are "End", the table count and the checksum.
    LanguageFileContent finish(const std::vector<std::string_view>& fs, std::size_t endLineStart) {
        if (fs.size() != 3) return fail("the end line is malformed");
        const auto count = decimal(fs[1]);
        if (!count) return fail("the end line's table count '" + std::string(fs[1]) + "' is no number");
        if (*count != content_.tables.size())
            return fail(truncated("or damaged: its end line counts " + std::to_string(*count) + " tables, " +
                                  std::to_string(content_.tables.size()) + " were read"));
        const auto crc = hex(fs[2]);
        if (!crc) return fail("the end line's checksum '" + std::string(fs[2]) + "' is not 8 hexadecimal digits");
        if (at_ != bytes_.size())
            return fail(std::to_string(bytes_.size() - at_) + " bytes follow the end line");
        if (*crc != crc32Of(bytes_.substr(0, endLineStart)))
            return fail("the file is damaged (its checksum does not match its content)");
        // Moves the tables out of the member, so a Reader is good for one run.
        return std::move(content_);
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    LanguageFileContent content_;
};

}  // namespace

// The pointer leads into `tables`: it holds only while this object lives and the vector is
// unchanged. Names are compared with regard to case.
const TranslationTable* LanguageFileContent::find(std::string_view className) const {
    for (const auto& t : tables)
        if (t.className == className) return &t;
    return nullptr;
}

LanguageFileContent parseLanguageFile(std::string_view bytes) { return Reader(bytes).run(); }

LanguageFileContent parseLanguageFile(std::span<const std::uint8_t> bytes) {
    return parseLanguageFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

LanguageFileContent readLanguageFile(const std::string& path) {
    LanguageFileContent r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.error = std::strerror(errno);
        return r;
    }
    // Closes the descriptor on every return from here on, the error returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor and not the path, so type and size belong to the very file that is
    // read below.
    if (::fstat(fd, &st) != 0) {
        r.error = std::strerror(errno);
        return r;
    }
    // Opening a directory for reading succeeds on Linux, so the system's usual reason has to be
    // supplied here.
    if (S_ISDIR(st.st_mode)) {
        r.error = std::strerror(EISDIR);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = "not a regular file";
        return r;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kLanguageFileMaxBytes) {
        r.error = "the file is larger than " + std::to_string(kLanguageFileMaxBytes >> 20) + " MiB";
        return r;
    }
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    // read() may deliver less than asked for, so the loop goes on until the size from fstat is
    // reached. A call interrupted by a signal is repeated.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.error = std::strerror(errno);
            return r;
        }
        if (n == 0) break;  // shrank while being read: the parser sees the cut
        got += static_cast<std::size_t>(n);
    }
    // Drops the zero bytes left over when the file ended early, so that the parser does not take
    // them for content.
    bytes.resize(got);
    return parseLanguageFile(bytes);
}

// Checks nothing itself: Reader refuses a repeated class name and a table with fewer than two
// language columns, so callers must avoid both. An empty list gives a valid file whose end line
// counts 0 tables.
std::string writeLanguageFile(const std::vector<TranslationTable>& tables) {
    std::string out(kLanguageFileHeader);
    out += kLineEnd;
    out += "Format";
    out += kDelimiter;
    out += std::to_string(kLanguageFileFormat);
    out += kDelimiter;
    out += kLineEnd;
    for (const auto& t : tables) {
        const std::string body = t.serialize();
        out += "Table";
        out += kDelimiter;
        out += t.className;
        out += kDelimiter;
        out += std::to_string(body.size());
        out += kDelimiter;
        out += kLineEnd;
        out += body;
    }
    // Taken before "End" is appended, which matches the range that Reader checks.
    const std::uint32_t crc = crc32Of(out);
    out += "End";
    out += kDelimiter;
    out += std::to_string(tables.size());
    out += kDelimiter;
    out += hex8(crc);
    out += kDelimiter;
    out += kLineEnd;
    return out;
}

}  // namespace qorv::texts

/*
 * Renders setupsim findings in three forms: plain text lines, one JSON object, and a SARIF 2.1.0
 * log. Every text placed in JSON goes through JsonText, which first makes the bytes UTF-8 (text
 * that is not valid UTF-8 is read as code page 1252) and then escapes quotes, backslashes and
 * control bytes. The plain form joins each finding's file onto the medium folder and turns control
 * bytes into visible escapes. The SARIF form makes locations relative to a root folder and points
 * findings that are not about a file at the medium's setup.inf, or at the folder itself. Each
 * result's rule is indexed into Rules().
 */
#include "tools/setupsim/findings_output.h"

#include <cstdio>
#include <filesystem>

#include "fw/text.h"
#include "setup_version.h"

namespace setupsim {

namespace {

namespace fs = std::filesystem;

// Code page 1252's characters 0x80-0x9F (U+FFFD where it has none).
constexpr char16_t k1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Encodes one UTF-16 unit as one to three UTF-8 bytes; the only inputs are bytes or table values,
// so no surrogate pairs arise. For example 0x20AC becomes E2 82 AC.
void AppendUtf8(char16_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Accepts pure ASCII and the empty string; rejects lead bytes C0, C1 and F5-FF, a sequence cut off
// by the end, and a continuation byte outside 80-BF.
bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// Valid UTF-8 passes unchanged; otherwise every byte is read as code page 1252, 0x80-0x9F through
// the table and other bytes as the same code point. A lone 0xE9 becomes C3 A9. One stray byte
// makes the whole text be read this way.
std::string AsUtf8(const std::string& text) {
  if (IsUtf8(text)) return text;
  std::string out;
  for (unsigned char byte : text) {
    char16_t c = byte >= 0x80 && byte < 0xA0 ? k1252High[byte - 0x80] : char16_t{byte};
    AppendUtf8(c, &out);
  }
  return out;
}

// Backslashes become slashes so fs::path splits them on any platform; make_preferred then gives
// the platform's own separator.
std::string PathOf(const Finding& f, const std::string& mediumFolder) {
  std::string relative = f.file;
  for (char& ch : relative)
    if (ch == '\\') ch = '/';
  return (fs::path(mediumFolder) / fs::path(relative)).make_preferred().string();
}

// The file's place below the medium as a URI reference ("1031/", "setup.inf").
std::string UriPath(const std::string& path) {
  // Each byte outside letters, digits, -._~ and / : is percent-encoded after '\' becomes '/'; "a
  // b\c" becomes "a%20b/c".
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    unsigned char byte = static_cast<unsigned char>(ch == '\\' ? '/' : ch);
    bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                 (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                 byte == '~' || byte == '/' || byte == ':';
    if (plain) {
      out += static_cast<char>(byte);
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    }
  }
  return out;
}

// The path made absolute and normal, without a trailing separator ("media/cd1/" is the
// folder cd1).
fs::path Absolute(const std::string& path) {
  std::error_code ec;
  // If absolute fails the given path is normalised as it stands.
  fs::path absolute = fs::absolute(path, ec);
  fs::path normal = (ec ? fs::path(path) : absolute).lexically_normal();
  // "media/cd1/" normalises with an empty filename, which parent_path removes; a bare root such as
  // "/" has no relative part and is kept.
  return normal.has_filename() || !normal.has_relative_path() ? normal : normal.parent_path();
}

// A folder as the file URI of a folder (ending in "/").
std::string FolderUri(const fs::path& absolute) {
  std::string path = UriPath(absolute.generic_string());
  if (path.empty() || path.back() != '/') path += '/';
  return "file://" + std::string(path[0] == '/' ? "" : "/") + path;
}

// Bytes below 0x20 and DEL as \xNN: a name or text from the medium stays on its line.
std::string Printable(const std::string& text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (char ch : text) {
    unsigned char byte = static_cast<unsigned char>(ch);
    // A line feed becomes \x0a; bytes 0x80 and above are copied unchanged.
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

// Where a SARIF result points: a file of the medium relative to the root (or, outside the
// root, the file's own URI), its line, and what the location is about when it is not the
// finding's own file.
struct SarifPlace {
  std::string uri;
  // Whether the result carries the SRCROOT base id.
  bool underRoot = true;
  // One-based, never below 1.
  int line = 1;
  // Empty when the location is the finding's own file.
  std::string about;
};

// The medium's setup.inf as it is spelt on disk, or empty when there is none.
std::string SetupInfOnDisk(const std::string& mediumFolder) {
  // Only the top level is scanned, matching case-insensitively and returning the spelling on disk;
  // an iterator error leaves the loop empty, so the answer is "".
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(mediumFolder, ec))
    if (fw::EqualsNoCase(e.path().filename().string(), "setup.inf") && e.is_regular_file(ec))
      return e.path().filename().string();
  return "";
}

SarifPlace PlaceOf(const Finding& f, const std::string& mediumFolder, const fs::path& root,
                   const std::string& setupInf) {
  SarifPlace place;
  std::string file = f.file;
  // A line of 0 or below means none; SARIF lines start at 1.
  place.line = f.line > 0 ? f.line : 1;
  if (f.subject != Subject::kFile) {
    place.about = f.subject == Subject::kFolder
                      ? "about the folder " + f.file + " of the medium"
                      : "about " + f.file + ", which is not on the medium";
    file = setupInf;
    place.line = 1;
  }
  for (char& ch : file)
    if (ch == '\\') ch = '/';
  // Without setup.inf either, the medium's folder itself.
  fs::path absolute = file.empty() ? Absolute(mediumFolder) : Absolute(mediumFolder) / file;
  // Without setup.inf this replaces any folder or outside text set above.
  if (file.empty()) place.about = "the medium's folder: " + f.file + " is not in it";
  fs::path relative = absolute.lexically_relative(root);
  // Outside the root lexically_relative starts with "..", or is empty when no relative path
  // exists, such as across drives.
  place.underRoot = !relative.empty() && *relative.begin() != "..";
  if (!place.underRoot) {
    place.uri = FolderUri(absolute);
    // FolderUri always ends in '/', which a file must not have.
    if (!file.empty()) place.uri.pop_back();  // a file, not a folder
  } else if (file.empty()) {
    // The root itself is ".", written "./".
    place.uri = relative == "." ? "./" : UriPath(relative.generic_string()) + "/";
  } else {
    place.uri = UriPath(relative.generic_string());
  }
  return place;
}

// Section "Setup" and key "MSIPKG" give "[Setup] MSIPKG"; a key alone has no leading blank.
std::string Where(const Finding& f) {
  std::string where;
  if (!f.section.empty()) where += "[" + f.section + "]";
  if (!f.key.empty()) where += (where.empty() ? "" : " ") + f.key;
  return where;
}

int Count(const std::vector<Finding>& findings, Severity severity) {
  int n = 0;
  for (const Finding& f : findings) n += f.severity == severity ? 1 : 0;
  return n;
}

std::string Counted(int n, const char* what) {
  // 1 gives "1 finding", 0 gives "0 findings".
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::size_t RuleIndex(const std::string& name) {
  const std::vector<Rule>& rules = Rules();
  for (std::size_t i = 0; i < rules.size(); ++i)
    if (name == rules[i].name) return i;
  // An unknown rule name falls back to index 0.
  return 0;
}

}  // namespace

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char ch : AsUtf8(text)) {
    unsigned char byte = static_cast<unsigned char>(ch);
    // Quotes and backslashes get a backslash before them.
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

void PrintFindings(const std::vector<Finding>& findings, const std::string& mediumFolder,
                   std::ostream& out) {
  for (const Finding& f : findings) {
    std::string line = PathOf(f, mediumFolder);
    // Each line reads path[:line]: severity: [section] key: problem, the location part only when
    // present.
    if (f.line > 0) line += ":" + std::to_string(f.line);
    line += ": " + std::string(SeverityName(f.severity)) + ": ";
    std::string where = Where(f);
    if (!where.empty()) line += where + ": ";
    // Printable covers the whole line, medium path included.
    out << Printable(line + f.problem) << "\n";
  }
  // For example "3 findings (1 error, 2 warnings, 0 notes)".
  out << Counted(static_cast<int>(findings.size()), "finding") << " ("
      << Counted(Count(findings, Severity::kError), "error") << ", "
      << Counted(Count(findings, Severity::kWarning), "warning") << ", "
      << Counted(Count(findings, Severity::kNote), "note") << ")\n";
}

void PrintFindingsJson(const std::vector<Finding>& findings, const std::string& mediumFolder,
                       std::ostream& out) {
  out << "{\"medium\":" << JsonText(mediumFolder) << ",\"findings\":[";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& f = findings[i];
    // The line is JSON null when the finding has none; both the file as written in the finding and
    // its resolved path are given.
    out << (i ? "," : "") << "\n{\"file\":" << JsonText(f.file)
        << ",\"path\":" << JsonText(PathOf(f, mediumFolder))
        << ",\"line\":" << (f.line > 0 ? std::to_string(f.line) : "null")
        << ",\"severity\":" << JsonText(SeverityName(f.severity))
        << ",\"rule\":" << JsonText(f.rule) << ",\"section\":" << JsonText(f.section)
        << ",\"key\":" << JsonText(f.key) << ",\"message\":" << JsonText(f.problem) << "}";
  }
  out << "],\n\"errors\":" << Count(findings, Severity::kError)
      << ",\"warnings\":" << Count(findings, Severity::kWarning)
      << ",\"notes\":" << Count(findings, Severity::kNote) << "}\n";
}

const char* ToolVersion() { return SETUP_VERSION_TEXT; }

void PrintFindingsSarif(const std::vector<Finding>& findings, const std::string& mediumFolder,
                        const std::string& root, std::ostream& out) {
  // Made absolute once; it serves both SRCROOT and every relative location.
  const fs::path rootPath = Absolute(root);
  out << "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\","
         "\"runs\":[{\"tool\":{\"driver\":{\"name\":\"setupsim\",\"version\":"
      << JsonText(ToolVersion()) << ",\"rules\":[";
  const std::vector<Rule>& rules = Rules();
  // Rules are listed in Rules() order, the order RuleIndex counts in.
  for (std::size_t i = 0; i < rules.size(); ++i)
    out << (i ? "," : "") << "\n{\"id\":" << JsonText(rules[i].name)
        << ",\"shortDescription\":{\"text\":" << JsonText(rules[i].description) << "}"
        << ",\"fullDescription\":{\"text\":" << JsonText(rules[i].fullDescription) << "}"
        << ",\"help\":{\"text\":" << JsonText(rules[i].help) << "}}";
  out << "]}},\n\"originalUriBaseIds\":{\"SRCROOT\":{\"uri\":" << JsonText(FolderUri(rootPath))
      << "}},\n\"results\":[";
  // Looked up once for all results.
  const std::string setupInf = SetupInfOnDisk(mediumFolder);
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& f = findings[i];
    std::string where = Where(f);
    SarifPlace place = PlaceOf(f, mediumFolder, rootPath, setupInf);
    out << (i ? "," : "") << "\n{\"ruleId\":" << JsonText(f.rule)
        << ",\"ruleIndex\":" << RuleIndex(f.rule)
        << ",\"level\":" << JsonText(SeverityName(f.severity)) << ",\"message\":{\"text\":"
        << JsonText(where.empty() ? f.problem : where + ": " + f.problem)
        << "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":"
        << JsonText(place.uri);
    // Only locations under the root are relative and need the base id; the others are whole file
    // URIs.
    if (place.underRoot) out << ",\"uriBaseId\":\"SRCROOT\"";
    out << "}";
    // A URI ending in '/' names a folder and gets no region; a file gets its startLine.
    if (place.uri.back() != '/') out << ",\"region\":{\"startLine\":" << place.line << "}";
    out << "}";
    // Says what the location is about when it is not the finding's own file.
    if (!place.about.empty()) out << ",\"message\":{\"text\":" << JsonText(place.about) << "}";
    out << "}]}";
  }
  out << "]}]}\n";
}

}  // namespace setupsim

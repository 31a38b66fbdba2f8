// Every character either program can draw has a glyph in Liberation Sans,
// the face the set-up installs (fonts-liberation2) for the styles' "Arial"
// and the one every machine with the set-up has for the dialogs: no text
// shows the box of a missing glyph. What the programs draw is their own
// texts, every string and character literal of their code (the catalogue's
// names, the notices, the labels of the window, its pages and dialogs, the
// launcher's, and what the artwork's pictures carry), and the names that
// come from the unit and from files, which are Windows-1252.
#include <gtest/gtest.h>

#include <QFont>
#include <QRawFont>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders of the programs' code, and of the tool that draws the texts
// of their pictures; their tests and fuzz targets draw nothing.
const char* const kCodeFolders[] = {"catalogue", "ui",     "panel", "input",    "entry",
                                    "files",     "exp",    "launcher", "editor", "link",
                                    "platform",  "tools/artgen"};

// path: relative to the source folder.
bool IsProgramCode(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string ext = path.extension().string();
  if (ext != ".cpp" && ext != ".h") return false;
  if (name.find("_test") != std::string::npos) return false;
  for (const fs::path& part : path) {
    if (part == "fuzz") return false;
  }
  return true;
}

// Windows-1252 bytes 0x80 .. 0x9F (0: undefined there); every other byte is
// the character of the same number.
const char32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t FromWindows1252(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

// The characters of a literal's body, escapes decoded: in a narrow literal
// a byte escape is a Windows-1252 byte (the unit's names are written so),
// anything else in the source is UTF-8.
std::vector<char32_t> LiteralCharacters(const std::string& body, bool wide) {
  std::vector<char32_t> out;
  size_t i = 0;
  // At most digits hexadecimal digits from i on.
  auto hex = [&](size_t digits) {
    char32_t value = 0;
    for (size_t d = 0; d < digits && i < body.size() &&
                       std::isxdigit(static_cast<unsigned char>(body[i]));
         ++d, ++i) {
      const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(body[i])));
      value = value * 16 + static_cast<char32_t>(h <= '9' ? h - '0' : h - 'a' + 10);
    }
    return value;
  };
  while (i < body.size()) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    if (c == '\\' && i + 1 < body.size()) {
      const char e = body[++i];
      ++i;
      switch (e) {
        case 'x': {
          const char32_t v = hex(8);
          out.push_back(wide ? v : FromWindows1252(static_cast<uint8_t>(v)));
          break;
        }
        case 'u': out.push_back(hex(4)); break;
        case 'U': out.push_back(hex(8)); break;
        case 'n': out.push_back(U'\n'); break;
        case 'r': out.push_back(U'\r'); break;
        case 't': out.push_back(U'\t'); break;
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
          char32_t v = static_cast<char32_t>(e - '0');
          for (int d = 0; d < 2 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++d) {
            v = v * 8 + static_cast<char32_t>(body[i++] - '0');
          }
          out.push_back(wide ? v : FromWindows1252(static_cast<uint8_t>(v)));
          break;
        }
        default: out.push_back(static_cast<unsigned char>(e)); break;
      }
      continue;
    }
    // UTF-8 as the source holds it.
    int length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    char32_t v = length == 1 ? c : c & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < body.size(); ++k) {
      v = (v << 6) | (static_cast<unsigned char>(body[i + k]) & 0x3F);
    }
    out.push_back(v);
    i += static_cast<size_t>(length);
  }
  return out;
}

struct Found {
  char32_t character;
  std::string where;  // file:line
};

bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every character of every string and character literal of the file, with
// where it stands; comments are skipped.
void ScanLiterals(const fs::path& path, const std::string& shown, std::vector<Found>* found) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      --i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      for (size_t k = i; k < end && k < text.size(); ++k) line += text[k] == '\n' ? 1 : 0;
      i = end == std::string::npos ? text.size() : end + 1;
    } else if (c == '"' || c == '\'') {
      // The prefix before the quote: u, U, L, u8, and R for a raw string.
      size_t start = i;
      while (start > 0 && IdentifierChar(text[start - 1])) --start;
      const std::string prefix = text.substr(start, i - start);
      if (c == '\'' && !prefix.empty() && prefix != "u" && prefix != "U" && prefix != "L" &&
          prefix != "u8") {
        continue;  // a digit separator (1'000)
      }
      const bool wide = !prefix.empty() && (prefix[0] == 'u' || prefix[0] == 'U' || prefix[0] == 'L') &&
                        prefix.rfind("u8", 0) != 0;
      const int at = line;
      std::string body;
      if (c == '"' && !prefix.empty() && prefix.back() == 'R') {
        const size_t open = text.find('(', i);
        const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
        const size_t end = text.find(close, open);
        body = text.substr(open + 1, end - open - 1);
        // A raw string has no escapes: its backslashes are kept by doubling.
        std::string kept;
        for (char b : body) kept += b == '\\' ? std::string("\\\\") : std::string(1, b);
        body = kept;
        i = end + close.size() - 1;
      } else {
        size_t k = i + 1;
        while (k < text.size() && text[k] != c) {
          if (text[k] == '\\') ++k;
          ++k;
        }
        body = text.substr(i + 1, k - i - 1);
        i = k;
      }
      for (char b : body) line += b == '\n' ? 1 : 0;
      for (const char32_t ch : LiteralCharacters(body, wide)) {
        found->push_back({ch, shown + ":" + std::to_string(at)});
      }
    }
  }
}

// Drawn as a character of its own: not a control character.
bool Drawn(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

std::string Hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

TEST(GlyphCoverage, EveryCharacterTheProgramsDrawHasAGlyphInLiberationSans) {
  const fs::path root = KV_SOURCE_DIR;
  std::vector<Found> found;
  size_t files = 0;
  for (const char* folder : kCodeFolders) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path relative = fs::relative(entry.path(), root);
      if (!entry.is_regular_file() || !IsProgramCode(relative)) continue;
      ScanLiterals(entry.path(), relative.string(), &found);
      ++files;
    }
  }
  ASSERT_GT(files, 100u) << "the programs' code was not found below " << root;
  // The names the unit and files bring: every character of Windows-1252.
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    const char32_t c = FromWindows1252(static_cast<uint8_t>(byte));
    if (c != 0) found.push_back({c, "a name from the unit or a file (Windows-1252)"});
  }
  // The non-ASCII characters the programs hold: the check below must see
  // these, or it would see nothing at all.
  std::map<char32_t, std::string> firstPlace;
  for (const Found& f : found) {
    if (Drawn(f.character)) firstPlace.emplace(f.character, f.where);
  }
  ASSERT_NE(firstPlace.count(U'\u2026'), 0u) << "the literals were not read";

  for (const int weight : {QFont::Normal, QFont::Bold}) {
    QFont face(QStringLiteral("Liberation Sans"));
    face.setPixelSize(20);
    face.setWeight(static_cast<QFont::Weight>(weight));
    const QRawFont raw = QRawFont::fromFont(face);
    ASSERT_TRUE(raw.isValid());
    ASSERT_EQ(raw.familyName().toStdString(), "Liberation Sans")
        << "Liberation Sans is not installed: tools/setup.sh installs it (fonts-liberation2)";
    for (const auto& [character, where] : firstPlace) {
      EXPECT_TRUE(raw.supportsCharacter(static_cast<uint>(character)))
          << Hex(character) << " (" << where << ") has no glyph in Liberation Sans "
          << (weight == QFont::Bold ? "Bold" : "Regular");
    }
  }
}

}  // namespace

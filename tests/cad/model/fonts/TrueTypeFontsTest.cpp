// The installed-font table and the TrueType naming table reader, against
// fontconfig's own reading of this machine's font files.
#include "cad/model/database/DXFConverter.h"
#include "cad/model/fonts/TrueTypeFonts.h"
#include "platform/classes/Registry.h"
#include "platform/graphics/FontFiles.h"
#include "platform/services/SpecialFolders.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct TTestName {
  Word Platform, Encoding, Language;
  std::string Text;  // already in the record's encoding
};

void Put16(std::string& B, unsigned V) {
  B += static_cast<char>((V >> 8) & 0xFF);
  B += static_cast<char>(V & 0xFF);
}
void Put32(std::string& B, unsigned V) {
  Put16(B, V >> 16);
  Put16(B, V & 0xFFFF);
}
std::string Utf16Be(const std::u16string& S) {
  std::string B;
  for (char16_t C : S) Put16(B, C);
  return B;
}

// A font file of an offset table, one "name" table record and the naming
// table with full-name records (identifier 4) as given.
std::string MakeFontBytes(const std::vector<TTestName>& Names, Word Major = 1) {
  std::string B;
  Put16(B, Major);
  Put16(B, 0);
  Put16(B, 2);  // two tables: another one first, then "name"
  Put16(B, 0), Put16(B, 0), Put16(B, 0);
  B += "cmap";
  Put32(B, 0), Put32(B, 0), Put32(B, 0);
  B += "NAME";  // the tag is compared ignoring case
  Put32(B, 0);
  Put32(B, 44);
  Put32(B, 0);
  Put16(B, 0);
  Put16(B, static_cast<unsigned>(Names.size()));
  Put16(B, static_cast<unsigned>(6 + 12 * Names.size()));
  std::string Storage;
  for (const TTestName& N : Names) {
    Put16(B, N.Platform), Put16(B, N.Encoding), Put16(B, N.Language), Put16(B, 4);
    Put16(B, static_cast<unsigned>(N.Text.size()));
    Put16(B, static_cast<unsigned>(Storage.size()));
    Storage += N.Text;
  }
  return B + Storage;
}

std::string NameOf(const std::string& Bytes) {
  return ReadTrueTypeFullNameFromBytes(reinterpret_cast<const Byte*>(Bytes.data()), Bytes.size());
}

// fontconfig's full names of this machine's DejaVu and Liberation files.
std::map<std::string, std::vector<std::string>> FontconfigNames() {
  std::map<std::string, std::vector<std::string>> Names;
  FILE* Pipe = ::popen("fc-list : file fullname 2>/dev/null", "r");
  if (!Pipe) return Names;
  char Line[4096];
  while (std::fgets(Line, sizeof Line, Pipe)) {
    std::string L(Line);
    while (!L.empty() && (L.back() == '\n' || L.back() == '\r')) L.pop_back();
    const size_t Colon = L.find(": :fullname=");
    if (Colon == std::string::npos) continue;
    const std::string File = L.substr(0, Colon);
    if (File.find("DejaVu") == std::string::npos && File.find("Liberation") == std::string::npos) continue;
    std::string Rest = L.substr(Colon + 12);
    std::vector<std::string> Full;
    size_t Start = 0;
    for (size_t Comma; (Comma = Rest.find(',', Start)) != std::string::npos; Start = Comma + 1)
      Full.push_back(Rest.substr(Start, Comma - Start));
    Full.push_back(Rest.substr(Start));
    Names[File] = Full;
  }
  ::pclose(Pipe);
  return Names;
}

}  // namespace

TEST(TrueTypeNames, InstalledFilesReadAsFontconfigReadsThem) {
  const auto Names = FontconfigNames();
  ASSERT_GE(Names.size(), 4u) << "fontconfig lists the DejaVu and Liberation files";
  const std::vector<std::string> Installed = InstalledFontFiles();
  const TcdTableFonts Table(Installed);
  for (const auto& [File, Full] : Names) {
    const std::string Read = ReadTrueTypeFullName(File);
    EXPECT_NE(std::find(Full.begin(), Full.end(), Read), Full.end()) << File << " read as \"" << Read << "\"";
    // The installed list holds the file (by some path) and the table answers
    // its entry name by the file name in any letter case.
    const std::string Base = std::filesystem::path(File).filename().string();
    std::string Upper = Base;
    for (char& C : Upper) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    EXPECT_EQ(Table.FaceNameOfFile(Upper), Read + " (TrueType)") << File;
    EXPECT_EQ(Table.FaceNameOfFile("C:\\Windows\\Fonts\\" + Base), Read + " (TrueType)");
  }
}

TEST(TrueTypeNames, RecordChoiceAndEncodings) {
  const std::string Win = Utf16Be(u"Win Name");
  // Macintosh (language 0) then Windows (1033): the Windows record.
  EXPECT_EQ(NameOf(MakeFontBytes({{1, 0, 0, "Mac Name"}, {3, 1, 1033, Win}})), "Win Name");
  // Another language first, then 1033.
  EXPECT_EQ(NameOf(MakeFontBytes({{3, 1, 1031, Utf16Be(u"Deutsch")}, {3, 1, 1033, Win}})), "Win Name");
  // Only a Macintosh Roman record: its bytes (0x8A is a-umlaut there).
  EXPECT_EQ(NameOf(MakeFontBytes({{1, 0, 0, "M\x8A"}})), "M\xC3\xA4");
  // Surrogate pairs stay one character.
  EXPECT_EQ(NameOf(MakeFontBytes({{3, 1, 1033, Utf16Be(u"A\U0001D400")}})), "A\xF0\x9D\x90\x80");
  // Other encodings, a version other than 1.0 and a collection answer empty.
  EXPECT_EQ(NameOf(MakeFontBytes({{3, 10, 1033, Win}})), "");
  EXPECT_EQ(NameOf(MakeFontBytes({{3, 1, 1033, Win}}, 2)), "");
  EXPECT_EQ(NameOf("ttcf" + MakeFontBytes({{3, 1, 1033, Win}}).substr(4)), "");
  EXPECT_EQ(NameOf(MakeFontBytes({})), "");
}

TEST(TrueTypeNames, DamagedFilesAnswerEmpty) {
  const std::string Good = MakeFontBytes({{3, 1, 1033, Utf16Be(u"Complete")}});
  ASSERT_EQ(NameOf(Good), "Complete");
  for (size_t Cut = 0; Cut < Good.size(); ++Cut) EXPECT_EQ(NameOf(Good.substr(0, Cut)), "") << Cut;
  // The name table pointing past the file; a table count beyond the file.
  std::string Past = Good;
  Past[12 + 16 + 8] = '\x7F';
  EXPECT_EQ(NameOf(Past), "");
  std::string Many = Good;
  Many[4] = '\xFF';
  EXPECT_EQ(NameOf(Many), "");

  // From disk: a truncated copy of an installed font, a folder, a missing file.
  const auto Names = FontconfigNames();
  ASSERT_FALSE(Names.empty());
  const std::string Source = Names.begin()->first;
  std::ifstream In(Source, std::ios::binary);
  const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  const std::string Cut = TestTempFolder("fonts") + "/truncated.ttf";
  std::ofstream(Cut, std::ios::binary) << Bytes.substr(0, 300);
  EXPECT_EQ(ReadTrueTypeFullName(Cut), "");
  EXPECT_EQ(ReadTrueTypeFullName(std::filesystem::path(Cut).parent_path().string()), "");
  EXPECT_EQ(ReadTrueTypeFullName(Cut + ".missing"), "");
}

TEST(TrueTypeNames, StylesAndFolders) {
  const struct {
    const char* Entry;
    const char* Face;
  } Cases[] = {{"Arial Bold Italic (TrueType)", "Arial"},
               {"Liberation Sans Italic (TrueType)", "Liberation Sans"},
               {"Symbol (TrueType)", "Symbol"},
               {"Gothic", "Gothic"},
               {"", ""}};
  for (const auto& C : Cases) EXPECT_EQ(StripFontStyleSuffix(C.Entry), C.Face) << C.Entry;

  EXPECT_EQ(SpecialFolderValueName(20), "Fonts");
  EXPECT_EQ(SpecialFolderValueName(5), "Personal");
  EXPECT_EQ(SpecialFolderValueName(27), "PrintHood");
  EXPECT_EQ(SpecialFolderValueName(99), "Desktop");
  for (Integer Id : {CSIDL_DESKTOP, CSIDL_PERSONAL, CSIDL_FONTS, CSIDL_TEMPLATES, CSIDL_APPDATA,
                     CSIDL_INTERNET_CACHE}) {
    std::string Path;
    ASSERT_TRUE(GetSpecialFolderPath(Id, Path)) << Id;
    EXPECT_EQ(Path.back(), '/');
    EXPECT_EQ(Path.front(), '/');
  }
  // Folders the desktop does not name come from the shell-folders key of the
  // registry, when it has them; "Desktop" answers only for identifier 0.
  TRegistry::SetBaseFolder(TestTempFolder("shell-folders"));
  struct TBack {
    ~TBack() { TRegistry::SetBaseFolder(""); }
  } Back;
  std::string Path = "kept";
  EXPECT_FALSE(GetSpecialFolderPath(34, Path));
  EXPECT_EQ(Path, "kept");
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", true));
    Reg.WriteString("History", "/var/history");
    Reg.WriteString("Desktop", "/var/desk");
  }
  ASSERT_TRUE(GetSpecialFolderPath(34, Path));
  EXPECT_EQ(Path, "/var/history/");
  Path = "kept";
  EXPECT_FALSE(GetSpecialFolderPath(99, Path));
  EXPECT_EQ(Path, "kept");
}

TEST(TrueTypeNames, StyleFaceNames) {
  TcdDXFConverter C;
  // The first installed DejaVu file, by its file name.
  std::string DejaVuFile, DejaVuFace;
  for (const auto& [File, Full] : FontconfigNames())
    if (File.find("DejaVuSans-Bold.ttf") != std::string::npos) {
      DejaVuFile = std::filesystem::path(File).filename().string();
      DejaVuFace = "DejaVu Sans";
    }
  ASSERT_FALSE(DejaVuFile.empty());
  const struct {
    std::string Font, Face;
  } Cases[] = {{"romans.shx", "romans"},
               {"arial.ttf", "Arial"},
               {"ARIALBI.TTF", "Arial"},
               {"C:\\WINDOWS\\Fonts\\times.ttf", "Times New Roman"},
               {DejaVuFile, DejaVuFace},
               {"notinstalled.ttf", "notinstalled"},
               {"D:\\fonts\\unknown.font.ttf", "unknown"},
               {"simplex", "simplex"}};
  for (const auto& F : Cases) {
    TcdDXFStyle S;
    S.FontFile = F.Font;
    S.FinishLoading(&C);
    EXPECT_EQ(S.FontFaceName, F.Face) << F.Font;
  }
  TcdDXFStyle Named;
  Named.FontFile = "arial.ttf";
  Named.FontFaceName = "Arial Narrow";
  Named.FixedHeight = 2.5f;
  Named.WidthFactor = std::numeric_limits<Single>::quiet_NaN();
  Named.FinishLoading(&C);
  EXPECT_EQ(Named.FontFaceName, "Arial Narrow");
  EXPECT_EQ(Named.WidthFactor, 1.0f);
  EXPECT_EQ(Named.FixedHeight, 2.5f);
  Named.WidthFactor = std::numeric_limits<Single>::infinity();
  Named.FinishLoading(&C);
  EXPECT_EQ(Named.WidthFactor, 1.0f);
}

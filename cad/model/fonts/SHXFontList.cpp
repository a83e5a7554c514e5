// A drawing's font cache: search folders, the default font, the fonts loaded
// once each and the registered text styles, and the text operations over them.
//
// Drawings name fonts as they were named on the system that made them
// ("ROMANS.SHX", "C:\Fonts\romans.shx"): folders and names are kept as given
// and files are found ignoring the letter case of each name.
#include "cad/model/fonts/SHX.h"
#include "cad/model/fonts/TrueTypeFonts.h"

#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {

template <class T>
Integer IndexOfEntry(const std::vector<TcdSHXFontList::TEntry<T>>& Entries, const std::string& Name) {
  for (size_t I = 0; I < Entries.size(); ++I)
    if (SameText(Entries[I].Name, Name)) return static_cast<Integer>(I);
  return -1;
}

bool HasSeparator(const std::string& Name) { return Name.find_first_of("/\\") != std::string::npos; }

// An existing file of that name, found ignoring case; "" when none.
std::string FindFile(const std::string& Name, const std::string& Folder = {}) {
  const std::string Found = FindFileCaseInsensitive(Name, Folder);
  return !Found.empty() && FileExists(Found) ? Found : std::string();
}

std::string WithDefaultExtension(const std::string& Name) {
  return ExtractFileExt(Name).empty() ? Name + ".shx" : Name;
}

// What a stroked text tells its caller: the heights of the font it was
// measured by and where the pen ended.
TcdSHXStrokeResult StrokeResultOf(const TcdSHXFont& Heights, Double EndX) {
  TcdSHXStrokeResult Result{};
  Result.Above = Heights.Above();
  Result.Below = Heights.Below();
  Result.Top = Result.Above;
  Result.Bottom = -Result.Below;
  Result.EndX = EndX;
  return Result;
}
}  // namespace

Integer IndexOfTextIgnoreCase(const std::vector<std::string>& Names, const std::string& Text) {
  for (size_t I = 0; I < Names.size(); ++I)
    if (SameText(Names[I], Text)) return static_cast<Integer>(I);
  return -1;
}

TcdSHXFontList::TcdSHXFontList(const std::string& SearchFolders,
                               const std::string& DefaultFontName)
    : FDefaultFontName(DefaultFontName) {
  for (const std::string& Piece : SplitString(SearchFolders, ";")) {
    const std::string Folder = Trim(Piece);
    if (IsDirectoryPath(Folder)) FSearchPaths.push_back(IncludeTrailingPathDelimiter(Folder));
  }
  if (!FDefaultFontName.empty()) FDefaultFontPath = FindInFolders(FDefaultFontName);
}

TcdSHXFontList::~TcdSHXFontList() = default;

void TcdSHXFontList::InsertSearchPath(Integer Index, const std::string& Folder) {
  const std::string Trimmed = Trim(Folder);
  if (!IsDirectoryPath(Trimmed)) return;
  const size_t At = std::min<size_t>(static_cast<size_t>(std::max(Index, 0)), FSearchPaths.size());
  FSearchPaths.insert(FSearchPaths.begin() + static_cast<std::ptrdiff_t>(At),
                      IncludeTrailingPathDelimiter(Trimmed));
}

std::string TcdSHXFontList::FindInFolders(const std::string& Name) const {
  for (const std::string& Folder : FSearchPaths) {
    const std::string Found = FindFile(Name, Folder);
    if (!Found.empty()) return Found;
  }
  return {};
}

bool TcdSHXFontList::LoadFont(TcdSHXFont& Font, const std::string& Path) {
  if (Font.Loaded() && Font.FileName() == Path) return true;
  // A file that did not load is not read again for every text.
  if (Path.empty() || IndexOfTextIgnoreCase(FFailed, Path) >= 0) return false;
  Font.SetFileName(Path);
  if (Font.LoadFontFile()) return true;
  FFailed.push_back(Path);
  return false;
}

Integer TcdSHXFontList::AddFont(const std::string& Key, const std::string& Path) {
  auto Font = std::make_unique<TcdSHXFont>(Path);
  LoadFont(*Font, Path);
  FFonts.push_back({Key, std::move(Font)});
  return static_cast<Integer>(FFonts.size()) - 1;
}

void TcdSHXFontList::AddTextStyle(const std::string& StyleName, const std::string& FontFile,
                                  const std::string& BigFontFile, Byte Vertical, Byte UpsideDown,
                                  Byte Backward, Double ObliqueAngle, Double WidthFactor) {
  auto Style = std::make_unique<TcdTextStyle>();
  Style->StyleName = UpperCase(StyleName);
  Style->Vertical = Vertical;
  Style->UpsideDown = UpsideDown;
  Style->Backward = Backward;
  Style->ObliqueAngle = ObliqueAngle;
  Style->WidthFactor = WidthFactor;

  // Finds a font file: a full name that exists as it stands, else its file
  // name in the search folders.
  auto Resolve = [&](std::string Name) {
    if (HasSeparator(Name)) {
      const std::string Found = FindFile(Name);
      if (!Found.empty()) return Found;
      Name = ExtractFileName(Name);
    }
    return FindInFolders(Name);
  };
  // A stroke font not found is missing; a TrueType file only when this
  // machine has no font of that file either (the installed-font table also
  // knows the files other systems' drawings name, drawn in their faces).
  auto NoteMissing = [&](const std::string& Name) {
    const std::string File = ExtractFileName(Name);
    const std::string Ext = ExtractFileExt(File);
    const bool Missing = SameText(Ext, ".shx") || (SameText(Ext, ".ttf") && FontFaceNameOfFile(File).empty());
    if (Missing && IndexOfTextIgnoreCase(FMissing, File) < 0) FMissing.push_back(File);
  };

  std::string Name = WithDefaultExtension(FontFile);
  for (const std::string& Entry : FSubstitutions) {
    const size_t Equals = Entry.find('=');
    if (Equals != std::string::npos && SameText(Entry.substr(0, Equals), Name)) {
      Name = Entry.substr(Equals + 1);
      break;
    }
  }
  Style->FontPath = Resolve(Name);
  Style->Found = !Style->FontPath.empty();
  if (!Style->Found) {
    Style->FontPath = FDefaultFontPath;
    NoteMissing(Name);
  }
  Style->FontIndex = IndexOfEntry(FFonts, FontFile);
  if (Style->FontIndex < 0) Style->FontIndex = AddFont(FontFile, Style->FontPath);

  if (!BigFontFile.empty()) {
    const std::string BigName = WithDefaultExtension(BigFontFile);
    Style->BigFontPath = Resolve(BigName);
    Style->Found = !Style->BigFontPath.empty();
    if (!Style->Found) {
      Style->BigFontPath = FDefaultFontPath;
      NoteMissing(BigName);
    }
    Style->BigFontIndex = IndexOfEntry(FFonts, BigFontFile);
    if (Style->BigFontIndex < 0) Style->BigFontIndex = AddFont(BigFontFile, Style->BigFontPath);
  }

  // A style finished twice is registered once, with its latest values.
  const Integer Existing = IndexOfEntry(FStyles, StyleName);
  if (Existing >= 0)
    FStyles[static_cast<size_t>(Existing)] = {StyleName, std::move(Style)};
  else
    FStyles.push_back({StyleName, std::move(Style)});
}

// The style's font at Index, made on its path when the table has none there,
// and loaded from that path when it is not loaded yet.
TcdSHXFont* TcdSHXFontList::StyleFont(Integer& Index, const std::string& Path) {
  if (Index < 0 || Index >= static_cast<Integer>(FFonts.size())) Index = AddFont(Path, Path);
  TcdSHXFont& Font = *FFonts[static_cast<size_t>(Index)].Object;
  if (!Font.Loaded() && !LoadFont(Font, Path)) return nullptr;
  return &Font;
}

bool TcdSHXFontList::StyleFonts(TcdTextStyle& Style, TcdSHXFont*& Primary, TcdSHXFont*& Big) {
  Primary = StyleFont(Style.FontIndex, Style.FontPath);
  if (!Primary) return false;
  Big = nullptr;
  if (Style.BigFontIndex == -1) return true;
  Big = StyleFont(Style.BigFontIndex, Style.BigFontPath);
  return Big != nullptr;
}

// A font by its file name, found in the table or in the folders (the default
// font in place of a missing one) and loaded; null when it does not load.
TcdSHXFont* TcdSHXFontList::FontByFile(const std::string& FontFile) {
  const Integer Index = IndexOfEntry(FFonts, FontFile);
  if (Index >= 0) {
    TcdSHXFont& Font = *FFonts[static_cast<size_t>(Index)].Object;
    if (!Font.Loaded() && !LoadFont(Font, Font.FileName())) return nullptr;
    return &Font;
  }
  std::string Name = WithDefaultExtension(FontFile);
  std::string Path;
  if (HasSeparator(Name)) {
    Path = FindFile(Name);
    Name = ExtractFileName(Name);
  }
  if (Path.empty()) Path = FindInFolders(Name);
  if (Path.empty()) Path = FDefaultFontPath;
  auto Font = std::make_unique<TcdSHXFont>(Path);
  if (!LoadFont(*Font, Path)) return nullptr;
  FFonts.push_back({FontFile, std::move(Font)});
  return FFonts.back().Object.get();
}

bool TcdSHXFontList::IsUnicodeFont(const std::string& FontFile) {
  const TcdSHXFont* Font = FontByFile(FontFile);
  return Font && Font->Kind() == TcdSHXFileKind::Unicode;
}

bool TcdSHXFontList::StrokeTextByStyle(const std::string& StyleName, const std::string& Text,
                                       const std::u16string& WideText, TcdSHXStrokePoints& Points,
                                       TcdSHXStrokeResult& Result) {
  const Integer Index = IndexOfEntry(FStyles, StyleName);
  if (Index < 0) return false;
  TcdTextStyle& Style = *FStyles[static_cast<size_t>(Index)].Object;
  TcdSHXFont *Primary = nullptr, *Big = nullptr;
  if (!StyleFonts(Style, Primary, Big)) return false;
  Double EndX = 0, EndY = 0;
  bool UsedBig = false;
  StrokeSHXText(*Primary, Big, Text, WideText, Style.Vertical != 0, Points, EndX, EndY, UsedBig);
  const TcdSHXFont& Heights = UsedBig ? *Big : *Primary;
  Result = StrokeResultOf(Heights, EndX);
  return true;
}

bool TcdSHXFontList::StrokeTextByFont(const std::string& FontFile, const std::string& Text,
                                      const std::u16string& WideText, TcdSHXStrokePoints& Points,
                                      bool /*Unused*/, bool Vertical, TcdSHXStrokeResult& Result) {
  TcdSHXFont* Font = FontByFile(FontFile);
  if (!Font) return false;
  Double EndX = 0, EndY = 0;
  bool UsedBig = false;
  StrokeSHXText(*Font, nullptr, Text, WideText, Vertical, Points, EndX, EndY, UsedBig);
  Result = StrokeResultOf(*Font, EndX);
  return true;
}

bool TcdSHXFontList::MeasureTextByStyle(const std::string& StyleName, const std::string& Text,
                                        const std::u16string& WideText,
                                        TcdSHXMeasureResult& Result) {
  const Integer Index = IndexOfEntry(FStyles, StyleName);
  if (Index < 0) return false;
  TcdTextStyle& Style = *FStyles[static_cast<size_t>(Index)].Object;
  TcdSHXFont *Primary = nullptr, *Big = nullptr;
  if (!StyleFonts(Style, Primary, Big)) return false;
  Result = MeasureSHXText(*Primary, Big, Text, WideText, Style.Vertical != 0);
  return true;
}

bool TcdSHXFontList::MeasureTextByFont(const std::string& FontFile, const std::string& Text,
                                       const std::u16string& WideText, bool Vertical,
                                       TcdSHXMeasureResult& Result) {
  TcdSHXFont* Font = FontByFile(FontFile);
  if (!Font) return false;
  Result = MeasureSHXText(*Font, nullptr, Text, WideText, Vertical);
  return true;
}

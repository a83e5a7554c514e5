// Installed font files and the enumeration of a face's fonts.
#include "platform/graphics/FontFiles.h"

#include "platform/graphics/qt_Gdi.h"

#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Answers two separate questions about installed fonts. One walks the font folders on disk and
// lists the font files; the other asks the toolkit's font database for a face's styles and hands
// each to a callback as a logical font with its metrics. The two share no state, so a file found
// by the walk need not belong to a family the enumeration reports.
std::string Lower(std::string S) {
  // The bytes of UTF-8 text can be negative as plain char, which tolower does not accept, hence
  // the cast.
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

bool IsFontFileName(const QString& Name) {
  const QString L = Name.toLower();
  return L.endsWith(".ttf") || L.endsWith(".otf") || L.endsWith(".ttc");
}

// Faces of other systems that drawing and dialogs name, which MapFontFace
// maps to an installed family.
bool IsMappedFace(const std::string& Face) {
  // Entries must be in lower case, since the face is lowered before the comparison.
  static const char* const Faces[] = {"arial", "times new roman", "times", "courier new", "courier",
                                      "symbol", "tahoma", "ms sans serif", "microsoft sans serif",
                                      "ms serif", "ms shell dlg", "ms shell dlg 2"};
  const std::string L = Lower(Face);
  return std::any_of(std::begin(Faces), std::end(Faces), [&](const char* F) { return L == F; });
}

}  // namespace

std::vector<std::string> InstalledFontFiles() {
  QStringList Roots = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
  Roots << "/usr/share/fonts" << "/usr/local/share/fonts" << QDir::homePath() + "/.fonts"
        << QDir::homePath() + "/.local/share/fonts";
  std::set<std::string> Seen;  // canonical paths, so that links and nested roots count once
  std::vector<std::string> Files;
  for (const QString& Root : Roots) {
    if (!QDir(Root).exists()) continue;
    QDirIterator It(Root, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      It.next();
      const QFileInfo Info = It.fileInfo();
      if (!IsFontFileName(Info.fileName())) continue;
      const std::string Canonical = Info.canonicalFilePath().toStdString();
      // The canonical path is empty for a link whose target is gone, and insert reports false for
      // a file already reached by another way.
      if (Canonical.empty() || !Seen.insert(Canonical).second) continue;
      // The path kept is the one first met, not the canonical one, so the order of Roots decides
      // which name a linked file gets.
      Files.push_back(Info.absoluteFilePath().toStdString());
    }
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

Integer EnumFontFamiliesEx(HDC, const LOGFONTW& Filter, const FONTENUMPROCW& Proc, Cardinal) {
  // Must come before the font database calls, which need a GUI application.
  gdi::EnsureGuiApplication();
  const std::string Face = LogFontFaceName(Filter);
  QStringList Families;
  if (Face.empty()) {
    Families = QFontDatabase::families();
  } else {
    const QString Q = QString::fromStdString(Face);
    // An installed family wins over the mapping; a face that is neither installed nor mapped
    // answers 0 without a call to Proc.
    if (QFontDatabase::hasFamily(Q))
      Families << Q;
    else if (IsMappedFace(Face))
      Families << QString::fromStdString(MapFontFace(Face));
    else
      return 0;
  }
  Integer Answer = 0;
  for (const QString& Family : Families) {
    const QStringList Styles = QFontDatabase::styles(Family);
    // value(0) gives an empty style rather than failing when a family lists none.
    for (const QString& Style : Face.empty() ? QStringList{Styles.value(0)} : Styles) {
      // Scalable faces are described at a 100-pixel em.
      QFont Font = QFontDatabase::font(Family, Style, 12);
      Font.setPixelSize(100);
      const QFontMetricsF M(Font);
      LOGFONTW Log;
      // Rounded from the sum, so an ascent of 90.4 and a descent of 21.4 give 112, though they
      // round to 90 and 21 on their own.
      Log.lfHeight = static_cast<Integer>(std::lround(M.ascent() + M.descent()));
      Log.lfWidth = static_cast<Integer>(std::lround(M.averageCharWidth()));
      Log.lfWeight = QFontDatabase::weight(Family, Style);
      Log.lfItalic = QFontDatabase::italic(Family, Style) ? 1 : 0;
      // The character set is echoed from the filter and does not narrow the enumeration.
      Log.lfCharSet = Filter.lfCharSet;
      Log.lfOutPrecision = 3;  // OUT_STROKE_PRECIS
      Log.lfClipPrecision = 2;
      Log.lfQuality = 1;
      Log.lfPitchAndFamily = QFontDatabase::isFixedPitch(Family, Style) ? 1 : 2;
      // A mapped face keeps the name the caller asked for, not that of the family standing in for
      // it.
      SetLogFontFaceName(Log, Face.empty() ? Family.toStdString() : Face);
      TEXTMETRICW Tm;
      Tm.tmAscent = static_cast<Integer>(std::lround(M.ascent()));
      Tm.tmDescent = static_cast<Integer>(std::lround(M.descent()));
      Tm.tmHeight = Log.lfHeight;
      Tm.tmAveCharWidth = Log.lfWidth;
      Tm.tmMaxCharWidth = static_cast<Integer>(std::lround(M.maxWidth()));
      Tm.tmWeight = Log.lfWeight;
      Tm.tmItalic = Log.lfItalic;
      Answer = Proc(Log, Tm, TRUETYPE_FONTTYPE);
      if (Answer == 0) return 0;
    }
  }
  return Answer;
}

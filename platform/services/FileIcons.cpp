/*
 * Finds desktop icons for paths and hands them out as indexes into two growing image lists, one
 * per size. A request picks the list by size, looks the path up in that list's cache and, on a
 * miss, asks the toolkit for an icon, turns it into a masked bitmap and appends it. The two
 * generic icons are added first, so an icon that cannot be had still has an index to fall back on.
 * An index is valid only in the list of the size it was asked for.
 */
#include "platform/services/FileIcons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>

#include <map>
#include <memory>

namespace {

constexpr TColor KeyColor = clFuchsia;

// A generic page with a folded corner, or a folder, drawn at Size pixels.
QImage GenericIcon(bool Folder, int Size) {
  QImage Img(Size, Size, QImage::Format_ARGB32);
  Img.fill(Qt::transparent);
  QPainter P(&Img);
  // The shapes are laid out on a 16-unit grid: at 32 pixels U is 2, so the page's left edge at 3
  // lands on pixel 6.
  const qreal U = Size / 16.0;
  if (Folder) {
    P.setPen(QColor(128, 96, 0));
    P.setBrush(QColor(240, 200, 80));
    P.drawRect(QRectF(1 * U, 4 * U, 13 * U, 9 * U));
    P.drawRect(QRectF(1 * U, 2 * U, 5 * U, 2 * U));
  } else {
    P.setPen(QColor(96, 96, 96));
    P.setBrush(Qt::white);
    const QPointF Page[] = {{3 * U, 1 * U}, {10 * U, 1 * U}, {13 * U, 4 * U}, {13 * U, 15 * U}, {3 * U, 15 * U}};
    P.drawPolygon(Page, 5);
    P.drawLine(QPointF(10 * U, 1 * U), QPointF(10 * U, 4 * U));
    P.drawLine(QPointF(10 * U, 4 * U), QPointF(13 * U, 4 * U));
  }
  return Img;
}

class TSystemIcons {
public:
  explicit TSystemIcons(bool Small) : FSize(Small ? 16 : 32), FList(std::make_unique<TImageList>(nullptr)) {
    FList->SetWidth(FSize);
    FList->SetHeight(FSize);
    // The order matters: IndexOf falls back on 0 for a file and 1 for a folder.
    Add(GenericIcon(false, FSize));
    Add(GenericIcon(true, FSize));
  }
  TCustomImageList* List() { return FList.get(); }

  Integer IndexOf(const std::string& Path) {
    const QFileInfo Info(QString::fromStdString(Path));
    const bool Exists = Info.exists();
    // An existing path has its own entry, while missing ones share one by extension: a missing
    // "a/Plan.DWG" gives "ext:dwg". A file created later gets a new key and so a fresh lookup.
    const std::string Key = Exists ? "path:" + Path : "ext:" + Info.suffix().toLower().toStdString();
    const auto It = FCache.find(Key);
    if (It != FCache.end()) return It->second;
    QIcon Icon;
    if (Exists) {
      Icon = FProvider.icon(Info);
    } else {
      const QMimeType Mime = QMimeDatabase().mimeTypeForFile(Info.fileName(), QMimeDatabase::MatchExtension);
      Icon = QIcon::fromTheme(Mime.iconName(), QIcon::fromTheme(Mime.genericIconName()));
    }
    Integer Index = Exists && Info.isDir() ? 1 : 0;
    const QImage Img = Icon.isNull() ? QImage() : Icon.pixmap(FSize, FSize).toImage();
    if (!Img.isNull()) {
      const Integer Added = Add(Img);
      if (Added >= 0) Index = Added;
    }
    // A fallback index is cached too, so a failed lookup is not repeated.
    FCache.emplace(Key, Index);
    return Index;
  }

private:
  // Half-transparent and clearer pixels become the mask colour.
  Integer Add(const QImage& Source) {
    // Scaling forces the exact list size, since a pixmap may come back in another one.
    const QImage Img = Source.convertToFormat(QImage::Format_ARGB32).scaled(FSize, FSize);
    TBitmap B(FSize, FSize);
    for (int Y = 0; Y < FSize; ++Y)
      for (int X = 0; X < FSize; ++X) {
        const QRgb P = Img.pixel(X, Y);
        // The mask is all or nothing: alpha 127 becomes clear, 128 fully opaque.
        B.Canvas()->SetPixels(X, Y, qAlpha(P) < 128 ? KeyColor : static_cast<TColor>(RGB(qRed(P), qGreen(P), qBlue(P))));
      }
    return FList->AddMasked(&B, KeyColor);
  }
  int FSize;
  std::unique_ptr<TImageList> FList;
  QFileIconProvider FProvider;
  std::map<std::string, Integer> FCache;
};

// The first call builds both lists, whichever size it asks for.
TSystemIcons& Icons(bool Small) {
  // Kept to the end of the process: the toolkit's objects must not be
  // freed after the application object.
  static auto* SmallIcons = new TSystemIcons(true);
  static auto* LargeIcons = new TSystemIcons(false);
  return Small ? *SmallIcons : *LargeIcons;
}

}  // namespace

TCustomImageList* SystemImageList(bool Small) { return Icons(Small).List(); }

Integer SystemIconIndex(const std::string& Path, bool Small) { return Icons(Small).IndexOf(Path); }

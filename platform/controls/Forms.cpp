#include "platform/controls/Forms.h"

#include <QApplication>
#include <QWidget>

#include <filesystem>

class TFormImpl {
public:
  QWidget Window;
};

TForm::TForm() : FImpl(std::make_unique<TFormImpl>()) {
  FImpl->Window.resize(640, 480);
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  FImpl->Window.setWindowTitle(QString::fromStdString(Value));
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FImpl->Window.setGeometry(ALeft, ATop, AWidth, AHeight);
}

int TForm::Width() const { return FImpl->Window.width(); }
int TForm::Height() const { return FImpl->Window.height(); }
bool TForm::Visible() const { return FImpl->Window.isVisible(); }
void TForm::Show() { FImpl->Window.show(); }
void TForm::Hide() { FImpl->Window.hide(); }
void TForm::Close() { FImpl->Window.close(); }

namespace {
// QApplication keeps references to argc and argv for its whole life.
int QtArgc = 1;
char QtArg0[] = "Brantel";
char* QtArgv[] = {QtArg0, nullptr};
std::unique_ptr<QApplication> QtApp;
TApplication TheApplication;
}  // namespace

TApplication* Application = &TheApplication;

TApplication::TApplication() = default;
TApplication::~TApplication() {
  FForms.clear();  // windows go before the windowing system does
  QtApp.reset();
}

void TApplication::Initialize() {
  if (!QtApp && !QApplication::instance()) QtApp = std::make_unique<QApplication>(QtArgc, QtArgv);
}

void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
  QApplication::setApplicationName(QString::fromStdString(Value));
}

void TApplication::Run() {
  if (!FMainForm || FTerminated) return;
  QApplication::setQuitOnLastWindowClosed(true);
  QApplication::exec();
  FTerminated = true;
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

void TApplication::Terminate() {
  FTerminated = true;
  QApplication::quit();
}

std::string TApplication::ExeName() const {
  std::error_code Error;
  auto Path = std::filesystem::read_symlink("/proc/self/exe", Error);
  return Error ? std::string() : Path.string();
}

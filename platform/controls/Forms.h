#pragma once
// Forms and the application object. This is the first, small cut: a top-level
// window with a caption and the message loop that runs until it closes.
#include <memory>
#include <string>
#include <vector>

class TFormImpl;

class TForm {
public:
  TForm();
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  int Width() const;
  int Height() const;
  bool Visible() const;
  void Show();
  void Hide();
  void Close();

private:
  std::unique_ptr<TFormImpl> FImpl;
  std::string FCaption;
};

class TApplication {
public:
  TApplication();
  ~TApplication();

  // Starts the windowing system; call once before any form is created.
  void Initialize();
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);

  // Creates a form owned by the application; the first one becomes the main form.
  template <class T> void CreateForm(T*& Reference) {
    auto Form = std::make_unique<T>();
    Reference = Form.get();
    if (!FMainForm) FMainForm = Form.get();
    FForms.push_back(std::move(Form));
  }
  TForm* MainForm() const { return FMainForm; }

  // Runs the message loop; returns when the main form has closed.
  void Run();
  // Handles every pending message and returns when the queue is empty.
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Full path of the running executable.
  std::string ExeName() const;

private:
  std::string FTitle;
  TForm* FMainForm = nullptr;
  std::vector<std::unique_ptr<TForm>> FForms;
  bool FTerminated = false;
};

extern TApplication* Application;

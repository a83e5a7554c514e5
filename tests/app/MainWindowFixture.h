#pragma once
// The main window as the window tests meet it: the libraries started, a new
// main window whose recent-files list lives in a temporary file of the test's
// own, and the line editor the main window reaches through its global.
#include "app/FileMO.h"
#include "app/Unit1.h"
#include "views/lineeditor/schem.h"
#include "views/map/PseudoSection2d.h"

#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"

#include "tests/app/AppTestSupport.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TMainWindowFixture : public ::testing::Test {
protected:
  // Prefix names the test's temporary files (its recent-files list among
  // them), so that test programs do not share them.
  explicit TMainWindowFixture(std::string Prefix) : FPrefix(std::move(Prefix)) {}

  void SetUp() override {
    StartUnitsOnce();
    ClearDialogAnswers();
    Form.reset(CreateForm<TForm1>(nullptr));
    DeleteFile(RecentFile());
    Form->FileMenuOpens1->SetIniFileName(RecentFile());
    Editor.reset(CreateForm<TFormsurv>(nullptr));
    Formsurv = Editor.get();
  }
  void TearDown() override {
    ClearDialogAnswers();
    Editor.reset();
    Form.reset();
  }

  // The window's recent-files list, in the temporary folder.
  std::string RecentFile() const { return ::testing::TempDir() + FPrefix + "recent.in"; }
  TPseudoSection2d* Chart() const { return Form->Chart1; }

  std::string FPrefix;
  std::unique_ptr<TForm1> Form;
  TRestore<TFormsurv*> KeepFormsurv{Formsurv};
  std::unique_ptr<TFormsurv> Editor;
};

// The main window's stored form file: the menu it names and the Symbol-face
// buttons' charset, written as identifiers.
#include "app/Unit1.h"
#include "app/AppResources.h"
#include "views/ViewsResources.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MainWindowFormFile, NamesItsMenuAndTheSymbolCharset) {
  RegisterFormsClasses();
  RegisterStdControlsClasses();
  RegisterViewsResources();
  RegisterAppResources();
  std::unique_ptr<TForm1> Form(CreateForm<TForm1>(nullptr));
  ASSERT_NE(Form->MainMenu1, nullptr);
  EXPECT_EQ(Form->Menu(), Form->MainMenu1);
  EXPECT_EQ(Form->SpeedButton7->Font()->Charset(), SYMBOL_CHARSET);
  EXPECT_EQ(Form->SpeedButton8->Font()->Charset(), SYMBOL_CHARSET);
  EXPECT_EQ(Form->SpeedButton9->Font()->Charset(), DEFAULT_CHARSET);
}

}  // namespace

// Registration of the standard controls and their companions with the streaming.
#include "platform/controls/StdCtrls.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Mask.h"
#include "platform/controls/Menus.h"
#include "platform/controls/RichEdit.h"
#include "platform/controls/Spin.h"

// Hands the class registry one reference per control, menu, action, image list and dialog in a
// single call. Registration happens when this function is called: no static object here does it at
// program start, so the call has to come before anything looks these classes up by way of the
// registry. Adding a control to one of the included headers does not register it; its class has to
// be named in the list too.
void RegisterStdControlsClasses() {
  // The groups below just sort the list for the reader, since the call receives one flat list.
  // Companions such as TTabSheet, TToolButton and TMenuItem have entries of their own beside
  // TPageControl, TToolBar and TMainMenu.
  RegisterClasses({
      // Standard controls.
      TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(),
      TCheckBox::StaticClass(), TRadioButton::StaticClass(), TListBox::StaticClass(), TComboBox::StaticClass(),
      TGroupBox::StaticClass(), TScrollBar::StaticClass(), TRichEdit::StaticClass(),
      // Panels and pictures.
      TPanel::StaticClass(), TBevel::StaticClass(), TSplitter::StaticClass(), TImage::StaticClass(),
      TShape::StaticClass(), TRadioGroup::StaticClass(), TScrollBox::StaticClass(),
      // Buttons with pictures, spin and masked edits.
      TBitBtn::StaticClass(), TSpeedButton::StaticClass(), TSpinEdit::StaticClass(), TMaskEdit::StaticClass(),
      // Common controls.
      TPageControl::StaticClass(), TTabSheet::StaticClass(), TTabControl::StaticClass(), TStatusBar::StaticClass(),
      TToolBar::StaticClass(), TToolButton::StaticClass(), TTreeView::StaticClass(), TUpDown::StaticClass(),
      TTrackBar::StaticClass(), TDateTimePicker::StaticClass(),
      // Menus, actions, images, dialogs.
      TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass(), TActionList::StaticClass(),
      TAction::StaticClass(), TImageList::StaticClass(), TOpenDialog::StaticClass(), TSaveDialog::StaticClass(),
      TOpenPictureDialog::StaticClass(),
      TColorDialog::StaticClass(), TFontDialog::StaticClass(), TPrintDialog::StaticClass(),
      TPrinterSetupDialog::StaticClass(),
  });
}

/*
 * Builds the menus' small form dialogs. NewFormDialog makes a dialog that deletes itself when
 * closed, holding an empty form. AddOkCancel adds the buttons and ties OK to a validity check.
 * OpenHostPortDialog assembles both with a host field and a port box, then opens the dialog. A
 * caller keeps the dialog in a QPointer, so RaiseOpen can bring back an open one instead of making
 * another.
 */
#include "app/FormDialog.h"

#include "net/TcpConnect.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace
{
// Room in a title bar beside the title for the window manager's icon and
// buttons, in lines of text.
constexpr int TitleBarButtonLines = 6;
} // namespace

bool RaiseOpen(const QPointer<QDialog>& dialog)
{
  // The QPointer turns null once the dialog has deleted itself on close.
  if (!dialog)
    return false;
  dialog->raise();
  dialog->activateWindow();
  return true;
}

QDialog* NewFormDialog(QWidget& parent, const QString& title, QFormLayout*& form)
{
  auto* dialog = new QDialog(&parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  QFont titleFont = dialog->font();
  titleFont.setBold(true);
  const QFontMetrics metrics(titleFont);
  // Measured in a bold copy of the dialog's font, as title bars draw the title.
  dialog->setMinimumWidth(metrics.horizontalAdvance(title) + TitleBarButtonLines * metrics.height());
  form = new QFormLayout(dialog);
  return dialog;
}

QPushButton* AddOkCancel(QDialog& dialog, QFormLayout& form, const std::function<bool()>& valid,
                         const QList<QLineEdit*>& edits)
{
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form.addRow(buttons);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  if (valid)
  {
    for (QLineEdit* edit : edits)
      QObject::connect(edit, &QLineEdit::textChanged, ok, [ok, valid] { ok->setEnabled(valid()); });
    // Sets the starting state before any text changes.
    ok->setEnabled(valid());
  }
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return ok;
}

QSpinBox* NewPortBox(QWidget* parent, int value)
{
  auto* box = new QSpinBox(parent);
  box->setRange(1, PortMax);
  box->setValue(value);
  return box;
}

QDialog* OpenHostPortDialog(QWidget& parent, const QString& title, const QString& hostLabel,
                            const QString& host, int port, QLineEdit*& hostEdit, QSpinBox*& portEdit,
                            const std::function<void(const QString& host, int port)>& accepted)
{
  QFormLayout* form = nullptr;
  QDialog* dialog = NewFormDialog(parent, title, form);
  QLineEdit* hostField = new QLineEdit(host, dialog);
  QSpinBox* portField = NewPortBox(dialog, port);
  form->addRow(hostLabel, hostField);
  form->addRow(QObject::tr("&Port"), portField);
  AddOkCancel(*dialog, *form, [hostField] { return !hostField->text().trimmed().isEmpty(); }, {hostField});
  QObject::connect(dialog, &QDialog::accepted, dialog, [hostField, portField, accepted] {
    accepted(hostField->text().trimmed(), portField->value());
  });
  hostEdit = hostField;
  portEdit = portField;
  // Returns at once; the result reaches accepted through the dialog's accepted signal.
  dialog->open(); // window-modal; the event loop goes on
  return dialog;
}

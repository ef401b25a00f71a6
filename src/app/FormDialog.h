// The small dialogs of the window's menus (Rotator > Connect..., GPS
// settings..., Listen to WSJT-X...): fields in a form over OK and Cancel,
// window-modal, deleted once closed, never open twice, and wide enough for
// their whole title as window managers draw it (bold). Ports run 1 to 65535.
// Nothing here fails: a field that does not hold what it must keeps OK off.
#pragma once

#include <QList>
#include <QPointer>

#include <functional>

class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QString;
class QWidget;

// Raises and activates dialog when it is open; false when it is not.
bool RaiseOpen(const QPointer<QDialog>& dialog);

// A dialog over parent with title, and the form it lays its fields in.
QDialog* NewFormDialog(QWidget& parent, const QString& title, QFormLayout*& form);

// OK and Cancel under the form. OK is on only while valid() holds (always
// when there is no valid), checked again as any of edits changes.
QPushButton* AddOkCancel(QDialog& dialog, QFormLayout& form, const std::function<bool()>& valid = {},
                         const QList<QLineEdit*>& edits = {});

QSpinBox* NewPortBox(QWidget* parent, int value);

// A whole host-and-port dialog, opened: OK only with a host; accepted hears
// the host trimmed and the port. The fields are handed out for the tests.
QDialog* OpenHostPortDialog(QWidget& parent, const QString& title, const QString& hostLabel,
                            const QString& host, int port, QLineEdit*& hostEdit, QSpinBox*& portEdit,
                            const std::function<void(const QString& host, int port)>& accepted);

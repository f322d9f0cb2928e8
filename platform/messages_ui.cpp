#include "platform/messages_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kv::platform {
namespace {

QWidget *dialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::Icon iconOf(Messages::Kind kind)
{
    switch (kind) {
    case Messages::Kind::Warning:
    case Messages::Kind::WarningQuestion:
        return QMessageBox::Warning;
    case Messages::Kind::Error:
        return QMessageBox::Critical;
    case Messages::Kind::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::Information;
    }
}

} // namespace

void WidgetMessages::message(Messages::Kind kind, const QString &caption, const QString &text)
{
    QMessageBox box(iconOf(kind), caption, text, QMessageBox::NoButton, dialogParent());
    box.setTextFormat(Qt::PlainText); // texts are shown exactly, '<' and all
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

Messages::Answer WidgetMessages::question(Messages::Kind kind, const QString &caption, const QString &text,
                                          Messages::Answer defaultAnswer)
{
    QMessageBox box(iconOf(kind), caption, text, QMessageBox::NoButton, dialogParent());
    box.setTextFormat(Qt::PlainText);
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(defaultAnswer == Messages::Answer::Yes ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? Messages::Answer::Yes : Messages::Answer::No;
}

bool WidgetMessages::inputText(const QString &caption, const QString &prompt, QString &text)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dialog.setTextValue(text);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

QString WidgetMessages::path(Messages::Kind kind, const QString &caption, const QString &dir, const QString &filter,
                             const QString &defaultSuffix)
{
    QFileDialog dialog(dialogParent(), caption, dir, filter);
    switch (kind) {
    case Messages::Kind::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case Messages::Kind::ExistingDirectory:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    case Messages::Kind::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    default:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    }
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (kind == Messages::Kind::OpenFiles)
        return dialog.selectedFiles().join(u'\n');
    return dialog.selectedFiles().value(0);
}

} // namespace kv::platform

#include "window/FileSaveDialog.h"

#include <QFileDialog>
#include <QPointer>

namespace {

// The filter's name already shows its pattern ("Text file (*.txt)"); Qt reads the pattern from
// the brackets, so it is added only to a name without it.
QString nameFilter(const SavePathOptions& options) {
    const QString name = QString::fromUtf8(options.filterName.text());
    const QString pattern = QString::fromUtf8(options.filterPattern.text());
    if (pattern.isEmpty() || name.contains("(" + pattern + ")"))
        return name;
    return name + " (" + pattern + ")";
}

} // namespace

String FileSaveDialog::askSavePath(const SavePathOptions& options) {
    // The dialog belongs to its owner, so it stays above it (also above a topmost owner), and
    // an owner closed while the dialog is open takes the dialog with it, as a cancel.
    QPointer<QFileDialog> dialog =
        new QFileDialog(options.owner, QString::fromUtf8(options.title.text()));
    if (options.owner && options.owner->window()->windowFlags() & Qt::WindowStaysOnTopHint)
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(options));
    dialog->setDefaultSuffix(QString::fromUtf8(options.defaultExtension.text()));
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !options.promptOverwrite);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->selectFile(QString());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return String();
    const QStringList chosen = dialog->selectedFiles();
    delete dialog;
    if (!accepted || chosen.isEmpty())
        return String();
    const QByteArray path = chosen.first().toUtf8();
    // Longer paths are refused like a cancel rather than cut into another file's name.
    if (path.size() > options.maxPathLength)
        return String();
    return String(std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
}

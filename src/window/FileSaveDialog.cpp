#include "window/FileSaveDialog.h"

#include <QFileDialog>

String FileSaveDialog::askSavePath(const SavePathOptions& options) {
    QFileDialog dialog(nullptr, QString::fromUtf8(options.title.text()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromUtf8(options.filterName.text()) + " (" +
                         QString::fromUtf8(options.filterPattern.text()) + ")");
    dialog.setDefaultSuffix(QString::fromUtf8(options.defaultExtension.text()));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.promptOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.selectFile(QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return String();
    const QByteArray path = dialog.selectedFiles().first().toUtf8();
    // Longer paths are refused like a cancel rather than cut into another file's name.
    if (path.size() > options.maxPathLength)
        return String();
    return String(std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
}

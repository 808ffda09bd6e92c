#pragma once

#include "core/String.h"

class QWidget;

// What the save dialog shows and enforces.
struct SavePathOptions {
    String title;
    String filterName;       // e.g. "Text file (*.txt)"
    String filterPattern;    // e.g. "*.txt"
    String defaultExtension; // without the dot
    int maxPathLength = 259;
    bool promptOverwrite = true;
    bool folderMustExist = true;
    bool hideReadOnly = true;
    // The window the dialog belongs to and stays above; none for a free-standing dialog.
    QWidget* owner = nullptr;
};

// Asks the user where to save a file.
class SavePathDialog {
public:
    virtual ~SavePathDialog() = default;
    // The chosen path, or the empty text when the user cancelled.
    virtual String askSavePath(const SavePathOptions& options) = 0;
};

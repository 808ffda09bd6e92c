#pragma once

#include "window/SavePathDialog.h"

// The desktop's save dialog.
class FileSaveDialog : public SavePathDialog {
public:
    String askSavePath(const SavePathOptions& options) override;
};

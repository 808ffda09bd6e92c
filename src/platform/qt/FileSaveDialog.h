#pragma once

#include "platform/SavePathDialog.h"

// The desktop's save dialog.
class FileSaveDialog : public SavePathDialog {
public:
    String askSavePath(const SavePathOptions& options) override;
};

#pragma once

// The text of `zupd --help`.
const char* usageText();

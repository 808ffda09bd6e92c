#pragma once

#include "DialogTemplate.h"

#include <span>

// The templates of each subsystem; findDialogTemplate searches them all.
std::span<const DialogTemplate> sessionTemplates();
std::span<const DialogTemplate> messagingTemplates();
std::span<const DialogTemplate> accountTemplates();
std::span<const DialogTemplate> shellTemplates();

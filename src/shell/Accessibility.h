#pragma once

// Screen readers read the controls the skin draws itself (its buttons, the menu and its items,
// panels and the frame) by the names, roles and states given here; Qt's own controls bring
// theirs. Installs once; later calls do nothing.
void installSkinAccessibility();

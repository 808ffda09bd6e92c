/*
 * Checks the table of dialog templates for consistency: numbers resolve and are unique, controls
 * stay inside their dialog without overlapping, and panels fit the container they are shown in.
 * The template numbers listed at the top are the expected set for the lookup and container tests,
 * while the other tests walk whatever the table holds. Positions and sizes are compared in the
 * templates' own units, so no font or window is needed.
 */
#include "DialogTemplate.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The large and power panels, then the containers, the notice, the viewer, tip and text windows.
constexpr int largePanels[] = {131, 115, 183, 181, 182, 132, 136, 129,
                               130, 141, 142, 170, 172, 174, 175};
constexpr int powerPanels[] = {118, 180, 138};
constexpr int otherTemplates[] = {133, 134, 111, 128, 176, 179};

std::vector<int> everyTemplateId() {
    std::vector<int> ids(std::begin(largePanels), std::end(largePanels));
    ids.insert(ids.end(), std::begin(powerPanels), std::end(powerPanels));
    ids.insert(ids.end(), std::begin(otherTemplates), std::end(otherTemplates));
    return ids;
}

struct Box {
    int left, top, right, bottom; // right and bottom exclusive
};

// Because right and bottom are exclusive, boxes that merely touch do not overlap: with spans 0 to
// 10 and 10 to 20, the test 10 < 10 fails.
bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Box units(const ControlTemplate& c) {
    return {c.x, c.y, c.x + c.width, c.y + c.height};
}

TEST(DialogTemplates, EveryTemplateOfTheProgramResolvesToItself) {
    for (int id : everyTemplateId()) {
        const DialogTemplate* t = findDialogTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(t->id, id);
    }
    // Numbers without a template must give a null pointer, not a neighbouring entry.
    EXPECT_EQ(findDialogTemplate(0), nullptr);
    EXPECT_EQ(findDialogTemplate(184), nullptr);
}

TEST(DialogTemplates, TemplateNumbersAreUnique) {
    std::set<int> seen;
    for (const DialogTemplate& t : allDialogTemplates())
        EXPECT_TRUE(seen.insert(t.id).second) << "template " << t.id << " twice";
}

TEST(DialogTemplates, ControlIdsAreUniqueWithinATemplate) {
    for (const DialogTemplate& t : allDialogTemplates()) {
        // A new set for each template: the same control id may occur again in another template.
        std::set<int> seen;
        for (const ControlTemplate& c : t.controls)
            if (c.id != NoControlId) {
                EXPECT_TRUE(seen.insert(c.id).second) << "template " << t.id << " control " << c.id;
            }
    }
}

TEST(DialogTemplates, ControlsLieWithinTheirDialogAndDoNotOverlap) {
    for (const DialogTemplate& t : allDialogTemplates()) {
        for (size_t i = 0; i < t.controls.size(); ++i) {
            const ControlTemplate& c = t.controls[i];
            // Adds the template and control to the message of any check that fails in this scope,
            // including those in the inner loop.
            SCOPED_TRACE(testing::Message()
                         << "template " << t.id << " control " << c.id << " \"" << c.text << "\"");
            EXPECT_GT(c.width, 0);
            EXPECT_GT(c.height, 0);
            EXPECT_GE(c.x, 0);
            EXPECT_GE(c.y, 0);
            // Equality is allowed because x + width is the first unit past the control: in a
            // dialog 100 wide, a control at 60 may be 40 wide.
            EXPECT_LE(c.x + c.width, t.width);
            EXPECT_LE(c.y + c.height, t.height);
            // Starting at i + 1 compares each pair once and no control with itself.
            for (size_t j = i + 1; j < t.controls.size(); ++j)
                EXPECT_FALSE(overlap(units(c), units(t.controls[j])))
                    << "overlaps \"" << t.controls[j].text << "\"";
        }
    }
}

TEST(DialogTemplates, PanelsFitTheirContainer) {
    const DialogTemplate* large = findDialogTemplate(133);
    const DialogTemplate* power = findDialogTemplate(134);
    // Both containers are dereferenced below, so a missing one must end the test here.
    ASSERT_TRUE(large && power);
    // The containers have no controls of their own that a panel could cover.
    EXPECT_TRUE(large->controls.empty());
    EXPECT_TRUE(power->controls.empty());
    for (int id : largePanels) {
        const DialogTemplate* t = findDialogTemplate(id);
        EXPECT_EQ(t->kind, WindowKind::ChildPanel) << id;
        EXPECT_LE(t->width, large->width) << id;
        EXPECT_LE(t->height, large->height) << id;
    }
    for (int id : powerPanels) {
        const DialogTemplate* t = findDialogTemplate(id);
        EXPECT_EQ(t->kind, WindowKind::ChildPanel) << id;
        EXPECT_LE(t->width, power->width) << id;
        EXPECT_LE(t->height, power->height) << id;
    }
}

TEST(DialogTemplates, PictureButtonsNameTheirPictureAndEditsHaveTexts) {
    for (const DialogTemplate& t : allDialogTemplates())
        for (const ControlTemplate& c : t.controls) {
            // A control without a caption has an empty string, never a null pointer, so readers
            // such as the label test can look at the first character unchecked.
            EXPECT_NE(c.text, nullptr) << t.id << " " << c.id;
            if (c.kind == ControlKind::BitmapButton || c.kind == ControlKind::ImageButton) {
                // An imageId of 0 means that no picture is named.
                EXPECT_NE(c.imageId, 0) << t.id << " " << c.id;
            }
        }
}

} // namespace

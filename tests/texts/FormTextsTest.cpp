// Tables on real forms of the toolkit, re-applied on language changes, and the
// message boxes' titles and button labels.
#include <gtest/gtest.h>

#include <memory>

#include "platform/toolkit/Elements.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Headless.h"
#include "texts/MessageBox.h"
#include "texts/Translation.h"
#include "TextsTestSupport.h"

namespace qorv::texts {
namespace {

using test::u8;

// A zoom window with the elements its table names, and one it does not name.
std::unique_ptr<tk::Form> zoomForm() {
    // The form's own caption is left unset here; only its three elements get the marker text
    // "design", which shows later whether a table wrote to them.
    auto form = std::make_unique<tk::Form>("TfrmZoom");
    for (const char* name : {"cmdClose", "Panel1", "lblOther"}) {
        // The form takes ownership of the label, and the reference stays usable for as long as the
        // form keeps it.
        auto& e = form->adopt(std::make_unique<tk::Label>(name), form.get());
        e.setCaption(u"design");
    }
    return form;
}

TranslationTable zoomWithItalian() {
    // A copy, so the edits below reach no window until a test hands the table to replaceTable.
    TranslationTable t = table(TableId::Zoom);
    for (auto& e : t.sections[static_cast<std::size_t>(Section::stCaptions)]) {
        // texts[0] is the English column and texts[1] the second one, which setActiveLanguage(2)
        // selects.
        if (e.key == "TfrmZoom") e.texts[1] = "Ingrandimento";
        if (e.key == "cmdClose") e.texts[1] = "&Chiudi";
    }
    return t;
}

TEST(FormTexts, ApplyingTheZoomTableSetsCaptionsFontsAndKeepsExcludedTexts) {
    auto form = zoomForm();
    // Courier at size 20 differs from the table's Arial at size 8, so the font checks below can
    // only pass if applyLanguage set both.
    form->setFontName(u"Courier");
    form->setFontSize(20);
    applyLanguage(TableId::Zoom, *form);
    EXPECT_EQ(u8(form->caption()), "Zoom");
    EXPECT_EQ(u8(form->element("cmdClose")->caption()), "&Close");
    EXPECT_EQ(u8(form->element("Panel1")->caption()), "design");  // excluded
    EXPECT_EQ(u8(form->element("lblOther")->caption()), "design");
    EXPECT_EQ(u8(form->font().name), "Arial");
    EXPECT_EQ(form->font().size, 8);
    EXPECT_EQ(u8(form->font().charset), "ANSI_CHARSET");
}

TEST(FormTexts, RegisteredWindowsFollowTheDispatchersLanguage) {
    // The test changes the table and the active language, which other tests in the process share.
    // Declared first, this object is destroyed last, after the form and its registration.
    test::RestoreTexts restore;
    // The new table goes in before the window is registered, because registering already applies
    // the texts.
    replaceTable(TableId::Zoom, zoomWithItalian());
    auto form = zoomForm();
    {
        // The constructor registers the form and sets its texts at once, without a language
        // change. The inner block ends the registration while the form lives on, so the form can
        // be checked afterwards.
        WindowRegistration registration(TableId::Zoom, *form);
        EXPECT_TRUE(isRegistered(TableId::Zoom));
        EXPECT_EQ(u8(form->caption()), "Zoom");
        setActiveLanguage(2);
        EXPECT_EQ(u8(form->caption()), "Ingrandimento");
        EXPECT_EQ(u8(form->element("cmdClose")->caption()), "&Chiudi");
        setActiveLanguage(1);
        EXPECT_EQ(u8(form->caption()), "Zoom");
    }
    EXPECT_FALSE(isRegistered(TableId::Zoom));
    // The form still shows the text of language 1 although language 2 is now active, because a
    // change only reaches registered windows.
    setActiveLanguage(2);
    EXPECT_EQ(u8(form->caption()), "Zoom");  // no longer registered
}

class MessageBoxes : public ::testing::Test {
protected:
    // The toolkit keeps a pointer to the fixture's member, so TearDown has to clear it before the
    // fixture is destroyed.
    void SetUp() override { tk::setPlatform(&headless); }
    void TearDown() override { tk::setPlatform(nullptr); }
    tk::HeadlessPlatform headless;
};

TEST_F(MessageBoxes, TitleAndButtonLabelsComeFromTheDialogCaptions) {
    // The answer has to be set before the box is shown, since showMessageBox returns it directly
    // instead of waiting for a user.
    headless.answerBox(tk::MsgKind::Confirmation, tk::MsgButton::No);
    EXPECT_EQ(showMessageBox(acq(16), tk::MsgKind::Confirmation, {tk::MsgButton::Yes, tk::MsgButton::No}),
              tk::MsgButton::No);
    ASSERT_EQ(headless.messageBoxes().size(), 1u);
    const auto& box = headless.messageBoxes()[0];
    EXPECT_EQ(u8(box.title), "Confirm");
    EXPECT_EQ(u8(box.text), "Are you sure you want to skip this image?");
    // Fatal on a wrong count, because the lines below index both buttons.
    ASSERT_EQ(box.buttons.size(), 2u);
    EXPECT_EQ(u8(box.buttons[0].label), "&Yes");
    EXPECT_EQ(u8(box.buttons[1].label), "&No");

    const std::pair<tk::MsgKind, const char*> titles[] = {{tk::MsgKind::Warning, "Warning"},
                                                          {tk::MsgKind::Error, "Error"},
                                                          {tk::MsgKind::Information, "Information"}};
    for (const auto& [kind, title] : titles) {
        // Only the recorded box matters here, so the returned button is ignored. back() picks the
        // box just shown, as the earlier ones stay in the list.
        showMessageBox(u"x", kind, {tk::MsgButton::OK});
        EXPECT_EQ(u8(headless.messageBoxes().back().title), title);
        EXPECT_EQ(u8(headless.messageBoxes().back().buttons.at(0).label), "OK");
    }
}

TEST_F(MessageBoxes, EveryButtonHasItsCaption) {
    const std::pair<tk::MsgButton, const char*> rows[] = {
        {tk::MsgButton::Cancel, "Cancel"},       {tk::MsgButton::Abort, "&Abort"},
        {tk::MsgButton::Retry, "&Retry"},        {tk::MsgButton::Ignore, "&Ignore"},
        {tk::MsgButton::All, "&All"},            {tk::MsgButton::NoToAll, "N&o to All"},
        {tk::MsgButton::YesToAll, "Yes to &All"}, {tk::MsgButton::Help, "&Help"}};
    // The lookup takes two steps: the button gives a key, and the key gives the caption. Yes, No
    // and OK are covered by the test above.
    for (const auto& [button, label] : rows) EXPECT_EQ(u8(dialogCaption(dialogCaptionKey(button))), label);
}

}  // namespace
}  // namespace qorv::texts

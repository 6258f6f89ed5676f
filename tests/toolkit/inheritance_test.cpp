// Fonts and colours an element takes from its parent until it is given its own.
#include <gtest/gtest.h>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/Headless.h"

using namespace qorv::tk;

namespace {

// One form with nested children is loaded for each test, and the tests change fonts, colours and
// hints at different levels to see which descendants follow. An element shows its parent's value
// until it gets its own; from then on changes above it pass it by, until inheritance is switched
// on again. The form is a member, so it is constructed before the platform is installed and loads
// its layout only afterwards. It also outlives the local views of a test, which is why they are
// detached before the test ends.
struct InheritanceTest : ::testing::Test {
    HeadlessPlatform headless;
    Form form{"TfrmInherit"};
    void SetUp() override {
        setPlatform(&headless);
        form.loadLayout(R"(
object TfrmInherit: Form
  ClientWidth = 400
  ClientHeight = 300
  Color = navy
  Font.Name = "Verdana"
  Font.Size = 10
  object panOuter: Panel
    Align = client
    object grpInner: GroupBox
      Width = 200
      Height = 100
      object lblPlain: Label
        Caption = "plain"
      end
      object lblOwnColour: Label
        Color = yellow
        Font.Color = red
      end
      object chkShown: CheckBox
      end
    end
    object lstLines: ListBox
      Width = 50
      Height = 50
    end
    object lblSized: Label
      AutoSize = true
      Caption = "WWWW"
    end
  end
end
)");
    }
    void TearDown() override { setPlatform(nullptr); }
};

// Records which changes reached an element's view.
struct RecordingView : ElementView {
    // The bits are collected with OR and never cleared, so a test can ask whether a kind of change
    // ever arrived, but not how often or in which order.
    unsigned seen = 0;
    void changed(Element&, unsigned what) override { seen |= what; }
};

TEST_F(InheritanceTest, ElementsWithoutTheirOwnShowTheParentsFontAndColour) {
    const auto& lbl = form.get<Label>("lblPlain");
    EXPECT_EQ(lbl.font().name, u"Verdana");
    EXPECT_EQ(lbl.font().size, 10);
    EXPECT_EQ(lbl.color(), colors::navy);
    // Neither the panel nor the group box sets a colour, so navy has to travel from the form
    // through each level to the label and the check box.
    EXPECT_EQ(form.get<Panel>("panOuter").color(), colors::navy);
    EXPECT_EQ(form.get<GroupBox>("grpInner").color(), colors::navy);
    EXPECT_EQ(form.get<CheckBox>("chkShown").color(), colors::navy);
    // Lists keep their own window colour but take the font.
    EXPECT_EQ(form.get<ListBox>("lstLines").color(), colors::window);
    EXPECT_EQ(form.get<ListBox>("lstLines").font().name, u"Verdana");
    EXPECT_NE(lbl.describe().find("color=navy"), std::string::npos) << lbl.describe();
}

TEST_F(InheritanceTest, ExplicitValuesWinAndKeepTheRestOfTheInheritedFont) {
    const auto& own = form.get<Label>("lblOwnColour");
    EXPECT_EQ(own.color(), colors::yellow);
    EXPECT_FALSE(own.parentColor());
    // Font.Color made the font its own, starting from the inherited one.
    EXPECT_EQ(own.font().color, colors::red);
    // The layout gives this label only a font colour, yet it holds a complete font: the other
    // fields were filled from the inherited one at that moment.
    EXPECT_EQ(own.font().name, u"Verdana");
    EXPECT_FALSE(own.parentFont());

    form.setColor(colors::silver);
    form.setFontName(u"Tahoma");
    EXPECT_EQ(own.color(), colors::yellow);
    // The name stays Verdana although the layout never set it on this label. A font is owned as a
    // whole, so one field of its own cuts off the others from the parent too.
    EXPECT_EQ(own.font().name, u"Verdana");
    EXPECT_EQ(form.get<Label>("lblPlain").color(), colors::silver);
    EXPECT_EQ(form.get<Label>("lblPlain").font().name, u"Tahoma");
}

TEST_F(InheritanceTest, ParentChangesReachEveryFollowingDescendantAndItsView) {
    auto& plain = form.get<Label>("lblPlain");
    auto& own = form.get<Label>("lblOwnColour");
    auto& list = form.get<ListBox>("lstLines");
    RecordingView plainView, ownView, listView;
    // Views are attached after loading, so they record only the changes made below.
    plain.setView(&plainView);
    own.setView(&ownView);
    list.setView(&listView);

    // The change starts in the middle of the tree. The label with its own colour and the list with
    // its window colour must not be notified, or their views would redraw for nothing.
    form.get<Panel>("panOuter").setColor(colors::lime);
    EXPECT_EQ(plain.color(), colors::lime);  // two levels down, through the group box
    EXPECT_TRUE(plainView.seen & ChangeColor);
    EXPECT_FALSE(ownView.seen & ChangeColor);
    EXPECT_FALSE(listView.seen & ChangeColor);
    // Changes go down only; the form above the panel keeps its colour.
    EXPECT_EQ(form.color(), colors::navy);

    form.setFontSize(14);
    EXPECT_EQ(plain.font().size, 14);
    EXPECT_TRUE(plainView.seen & ChangeFont);
    // The list ignores the parent's colour but follows its font, so this time its view is told.
    EXPECT_TRUE(listView.seen & ChangeFont);
    EXPECT_FALSE(ownView.seen & ChangeFont);
    plain.setView(nullptr);
    own.setView(nullptr);
    list.setView(nullptr);
}

TEST_F(InheritanceTest, AnAutoSizedLabelRemeasuresWhenItsParentsFontGrows) {
    auto& lbl = form.get<Label>("lblSized");
    const int before = lbl.width();
    ASSERT_GT(before, 0);
    // The font is set on the panel, not on the label, so an inherited change must trigger the same
    // measuring as a direct one.
    form.get<Panel>("panOuter").setFontSize(20);
    EXPECT_GT(lbl.width(), before);
    // Comparing with the platform's own measurement shows that the width fits the new font exactly
    // and has not merely grown.
    EXPECT_EQ(lbl.width(), headless.measureText(lbl.font(), lbl.caption(), 0).x);
}

TEST_F(InheritanceTest, InheritanceCanBeSwitchedBothWays) {
    auto& own = form.get<Label>("lblOwnColour");
    // Switching inheritance on drops the label's own yellow and red in favour of what the parents
    // show.
    own.setParentColor(true);
    own.setParentFont(true);
    EXPECT_EQ(own.color(), colors::navy);
    EXPECT_EQ(own.font().color, form.font().color);

    // Switching off keeps what is shown, now as the element's own.
    auto& plain = form.get<Label>("lblPlain");
    // The values shown at this moment, Verdana and navy, become the label's own. The later changes
    // to Tahoma and white therefore do not reach it.
    plain.setParentFont(false);
    plain.setParentColor(false);
    form.setFontName(u"Tahoma");
    form.setColor(colors::white);
    EXPECT_EQ(plain.font().name, u"Verdana");
    EXPECT_EQ(plain.color(), colors::navy);

    // From a layout, and refused when the value is no truth value.
    EXPECT_TRUE(own.assign("ParentColor", PropertyValue{u"false", {}, false}));
    form.setColor(colors::aqua);
    EXPECT_EQ(own.color(), colors::white);
    EXPECT_THROW(own.assign("ParentFont", PropertyValue{u"maybe", {}, false}), std::invalid_argument);
}

TEST_F(InheritanceTest, SettingTheValueAlreadyShownKeepsFollowing) {
    auto& plain = form.get<Label>("lblPlain");
    // A translation table naming the charset the label already shows.
    ASSERT_TRUE(form.applyText("lblPlain", "Font.Charset", plain.font().charset));
    // Setting navy on a label that already shows navy must not count as a choice of its own;
    // otherwise the label would silently stop following the form.
    plain.setColor(colors::navy);
    EXPECT_TRUE(plain.parentFont());
    EXPECT_TRUE(plain.parentColor());
    form.setFontName(u"Tahoma");
    EXPECT_EQ(plain.font().name, u"Tahoma");
    // A different charset gives it a font of its own.
    ASSERT_TRUE(form.applyText("lblPlain", "Font.Charset", u"GREEK_CHARSET"));
    EXPECT_FALSE(plain.parentFont());
    form.setFontName(u"Arial");
    // The label's own font was copied while the form used Tahoma, so the later Arial does not
    // reach it.
    EXPECT_EQ(plain.font().name, u"Tahoma");
    EXPECT_EQ(plain.font().charset, u"GREEK_CHARSET");
}

TEST_F(InheritanceTest, HintsPopUpWhereTheElementOrAParentShowsThem) {
    auto& plain = form.get<Label>("lblPlain");
    auto& own = form.get<Label>("lblOwnColour");
    auto& list = form.get<ListBox>("lstLines");
    EXPECT_FALSE(plain.showHint());
    // Hints differ from colours here: false is already the value shown, yet setting it still makes
    // it the label's own. Without that, the label would follow the form as soon as the form turns
    // hints on.
    own.setShowHint(false);  // its own choice, against what the form will say
    RecordingView view;
    plain.setView(&view);
    ASSERT_TRUE(form.assign("ShowHint", PropertyValue{u"true", {}, false}));
    EXPECT_TRUE(plain.showHint());
    EXPECT_TRUE(list.showHint());
    EXPECT_FALSE(own.showHint());
    // A change of the hint setting reaches the view under the text flag.
    EXPECT_TRUE(view.seen & ChangeText);
    plain.setView(nullptr);
    list.setShowHint(false);
    EXPECT_FALSE(list.showHint());
    // Turning the parent setting back on discards the list's own false, so it shows hints again as
    // the form says.
    ASSERT_TRUE(list.assign("ParentShowHint", PropertyValue{u"true", {}, false}));
    EXPECT_TRUE(list.showHint());
}

}  // namespace

// Layout files: what they build, how they fail, and text application by name.
#include <gtest/gtest.h>

#include "platform/toolkit/BoxEditor.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/FormLoader.h"
#include "platform/toolkit/Headless.h"

using namespace qorv::tk;

namespace {

// Gives a test its own headless platform, installed before the body and removed after it. Forms
// are locals of the test bodies, so they are destroyed before TearDown clears the platform
// pointer. A fresh fixture per test also means that timers of one test don't count in the next.
struct LayoutTest : ::testing::Test {
    HeadlessPlatform headless;
    void SetUp() override { setPlatform(&headless); }
    void TearDown() override { setPlatform(nullptr); }
};

// A raw string, so the loader itself receives the backslash escapes and the line breaks.
// lblMessage names popMenu and boxEditor names panImage; the menu is declared after its user, so a
// reference has to work forwards as well as backwards. Tests below depend on the nine named
// objects and their order.
const char* sample = R"(# a window with one of most things
object TfrmSample: Form
  Caption = "Sample \u00e4"
  ClientWidth = 320
  ClientHeight = 200
  KeyPreview = true
  MinWidth = 300
  Font.Name = "Arial"
  object panImage: Panel
    Align = client
    BevelOuter = none
    Color = black
    object lblMessage: Label   # trailing comment
      Left = 4
      Top = 5
      Width = 100
      Height = 20
      Caption = "two " "parts"
      Font.Height = -21
      Font.Style = [bold, italic]
      Font.Color = clAqua
      Transparent = true
      PopupMenu = popMenu
      Tag = 3
    end
    object shpBox: Shape
      Pen.Style = dash
      Pen.Color = #102030
      Brush.Style = clear
      DragMode = automatic
    end
  end
  object lstDiag: ListBox
    Items = ["first line", second]
  end
  object popMenu: PopupMenu
    object mnuZoom: MenuItem
      Caption = "&Zoom"
      Visible = false
    end
  end
  object tmrListen: Timer
    Interval = 50
  end
  object boxEditor: BoxEditor
    Container = panImage
  end
end
)";

// The rows are raw strings, so the loader decodes the escapes, not the C++ compiler. A high and a
// low half combine: d83d and de00 give 0x10000 + 0x3d * 0x400 + 0x200 = 0x1F600, which is again
// two units in the expected UTF-16 text.
TEST_F(LayoutTest, EscapedCharactersPastTheBasicPlaneAndLoneSurrogates) {
    struct Row {
        const char* caption;
        std::u16string expected;
    } rows[] = {
        {R"("\u00e4\u20ac")", u"\u00e4\u20ac"},
        {R"("\ud83d\ude00!")", u"\U0001F600!"},
        // Half a pair is no character: it becomes '?', never a lone surrogate.
        {R"("a\ud83d b")", u"a? b"},
        {R"("\ude00")", u"?"},
    };
    for (const auto& r : rows) {
        // The name must equal the class in the object line below, or loading throws before the
        // caption is compared.
        Form f("TfrmEsc");
        f.loadLayout(std::string("object TfrmEsc: Form\n  Caption = ") + r.caption + "\nend\n");
        EXPECT_EQ(f.caption(), r.expected) << r.caption;
    }
}

TEST_F(LayoutTest, BuildsElementsWithTheirProperties) {
    Form f("TfrmSample");
    f.loadLayout(sample);
    EXPECT_EQ(f.caption(), u"Sample \u00e4");
    EXPECT_EQ(f.clientWidth(), 320);
    EXPECT_TRUE(f.keyPreview());
    EXPECT_EQ(f.minWidth(), 300);
    // Loading builds the form without showing it.
    EXPECT_FALSE(f.visible());
    auto& lbl = f.get<Label>("lblMessage");
    EXPECT_EQ(lbl.caption(), u"two parts");
    // The layout says -21: a negative Font.Height is a pixel height with its sign turned.
    EXPECT_EQ(lbl.font().pixelHeight, 21);
    EXPECT_TRUE(lbl.font().bold);
    EXPECT_TRUE(lbl.font().italic);
    EXPECT_EQ(lbl.font().color, colors::aqua);
    EXPECT_TRUE(lbl.transparent());
    // Compared by address: the label must point at the form's own menu, though the menu comes
    // later in the text than the label.
    EXPECT_EQ(lbl.popupMenu(), &f.get<PopupMenu>("popMenu"));
    EXPECT_EQ(lbl.tag(), 3);
    EXPECT_EQ(lbl.parent(), &f.get<Panel>("panImage"));
    // The layout gives the panel no bounds; Align = client alone stretches it over the 320 by 200
    // client area.
    EXPECT_EQ(f.get<Panel>("panImage").bounds(), (Rect{0, 0, 320, 200}));
    auto& shp = f.get<Shape>("shpBox");
    EXPECT_EQ(shp.penStyle(), Shape::PenStyle::Dash);
    // The digits of #102030 are read as red, green, blue.
    EXPECT_EQ(shp.penColor(), Color::rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(shp.brushStyle(), Shape::BrushStyle::Clear);
    EXPECT_TRUE(shp.draggable());
    // Items mixes a quoted entry with a bare word; the bare one must arrive as text too.
    EXPECT_EQ(f.get<ListBox>("lstDiag").lines()[1].text, u"second");
    EXPECT_FALSE(f.get<MenuItem>("mnuZoom").visible());
    EXPECT_EQ(f.get<BoxEditor>("boxEditor").container(), &f.get<Panel>("panImage"));
    EXPECT_EQ(f.get<Timer>("tmrListen").interval(), 50);
    EXPECT_EQ(headless.pendingTimers(), 1u);  // the timer started with the form
    const std::vector<std::string> names = f.elementNames();
    // Stops the test on a wrong count, since the lines below index into the list. The form itself
    // comes first, then the elements in the order of the text, children right after their parent:
    // panImage is 1 and its label 2.
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[0], "TfrmSample");
    EXPECT_EQ(names[2], "lblMessage");
}

TEST_F(LayoutTest, TypedLookupReportsMissingAndWrongKind) {
    Form f("TfrmSample");
    f.loadLayout(sample);
    // find answers a missing name with null, where get throws.
    EXPECT_EQ(f.find<Label>("lblNothing"), nullptr);
    try {
        f.get<Label>("lblNothing");
        // Reached only if get returned; without it a lookup that doesn't throw would pass
        // unnoticed.
        FAIL();
    } catch (const ElementNotFound& e) {
        EXPECT_NE(std::string(e.what()).find("TfrmSample has no element 'lblNothing'"), std::string::npos);
    }
    try {
        // The name exists but belongs to a Label, and the error has to name that actual kind.
        f.get<Button>("lblMessage");
        FAIL();
    } catch (const ElementNotFound& e) {
        EXPECT_NE(std::string(e.what()).find("is a Label"), std::string::npos);
    }
}

TEST_F(LayoutTest, BadLayoutsFailWithFileAndLine) {
    struct Row {
        const char* name;
        const char* text;
        // Counted from 1; 0 means the text as a whole is at fault. A dangling menu is blamed on
        // the line of its property, although a later line could still have declared the menu.
        int line;
        // Two limits apply to numbers: 99999999999 doesn't fit an int and is no whole number at
        // all, while 2147483647 fits and is then refused by the range.
        const char* message;
    } rows[] = {
        {"unknown kind", "object TfrmBad: Form\n  object x: Slider\n  end\nend\n", 2, "no element kind"},
        {"unknown property", "object TfrmBad: Form\n  object lbl: Label\n    Colour = red\n  end\nend\n", 3,
         "Label 'lbl' has no property Colour"},
        {"bad number", "object TfrmBad: Form\n  Left = ten\nend\n", 2, "not a whole number"},
        // Negating the smallest int to get a pixel height would overflow.
        {"smallest font height", "object TfrmBad: Form\n  Font.Height = -2147483648\nend\n", 2,
         "outside -1000000..1000000"},
        {"number past int", "object TfrmBad: Form\n  Width = 99999999999\nend\n", 2, "not a whole number"},
        {"huge width", "object TfrmBad: Form\n  object p: Panel\n    Width = 2147483647\n  end\nend\n", 3,
         "outside -1000000..1000000"},
        {"bad colour", "object TfrmBad: Form\n  Color = mauve\nend\n", 2, "no colour"},
        {"bad boolean", "object TfrmBad: Form\n  KeyPreview = maybe\nend\n", 2, "not true or false"},
        {"duplicate name", "object TfrmBad: Form\n  object a: Label\n  end\n  object a: Panel\n  end\nend\n", 4,
         "already has an element 'a'"},
        {"missing end", "object TfrmBad: Form\n  object a: Label\n", 2, "has no 'end'"},
        {"stray end", "object TfrmBad: Form\nend\nend\n", 3, "'end' without an object"},
        {"open text", "object TfrmBad: Form\n  Caption = \"oops\nend\n", 2, "closing quote"},
        {"dangling menu", "object TfrmBad: Form\n  object a: Label\n    PopupMenu = popNone\n  end\nend\n", 3,
         "no popup menu 'popNone'"},
        {"item outside a menu", "object TfrmBad: Form\n  object m: MenuItem\n  end\nend\n", 2,
         "must be inside a PopupMenu"},
        {"element inside a timer", "object TfrmBad: Form\n  object t: Timer\n    object l: Label\n    end\n  end\nend\n",
         3, "'t' cannot hold elements"},
        {"wrong class", "object TfrmOther: Form\nend\n", 1, "loaded into a form of class 'TfrmBad'"},
        {"no form", "# nothing\n", 0, "declares no form"},
        {"property without value", "object TfrmBad: Form\n  Caption =\nend\n", 2, "needs a value"},
    };
    for (const auto& r : rows) {
        // A new form per row, so elements left from a failed load can't cause a duplicate name in
        // the next.
        Form f("TfrmBad");
        try {
            f.loadLayout(r.text);
            // Records the failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << r.name << ": loaded";
        } catch (const LayoutError& e) {
            EXPECT_EQ(e.line(), r.line) << r.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << r.name << ": " << e.what();
        }
    }
}

TEST_F(LayoutTest, ApplyTextSetsKnownPropertiesAndStoresOthers) {
    Form f("TfrmSample");
    f.loadLayout(sample);
    struct Row {
        const char* element;
        const char* property;
        std::u16string value;
        // False for a missing element or for a known property whose value can't be read. A
        // property the element doesn't know, such as About, is stored as text and counts as
        // applied.
        bool applied;
    } rows[] = {
        {"TfrmSample", "Caption", u"Probe", true},   {"lblMessage", "Caption", u"Bereit", true},
        {"lblMessage", "Hint", u"Hinweis", true},     {"lblMessage", "Font.Name", u"Tahoma", true},
        {"lblMessage", "Font.Size", u"12", true},     {"lblMessage", "Font.Size", u"twelve", false},
        {"lblMessage", "Font.Charset", u"ANSI_CHARSET", true},
        {"lstDiag", "Items", u"a\r\nb\r\nc", true},  {"lblMessage", "About", u"x", true},
        {"TfrmSample", "HelpFile", u"help.chm", true}, {"lblMissing", "Caption", u"x", false},
        {"mnuZoom", "Caption", u"&Vergr\u00f6\u00dfern", true},
    };
    // The order of the rows matters: "twelve" comes after "12" for the same font size.
    for (const auto& r : rows) EXPECT_EQ(f.applyText(r.element, r.property, r.value), r.applied) << r.element << "." << r.property;
    EXPECT_EQ(f.caption(), u"Probe");
    auto& lbl = f.get<Label>("lblMessage");
    EXPECT_EQ(lbl.caption(), u"Bereit");
    EXPECT_EQ(lbl.hint(), u"Hinweis");
    EXPECT_EQ(lbl.font().name, u"Tahoma");
    // Still 12, so the refused "twelve" left the earlier value alone.
    EXPECT_EQ(lbl.font().size, 12);
    EXPECT_EQ(lbl.font().charset, u"ANSI_CHARSET");
    // Split at the CR LF pairs. The new text replaces the two lines of the layout; appending would
    // give five.
    EXPECT_EQ(f.get<ListBox>("lstDiag").count(), 3);
    ASSERT_NE(lbl.otherText("About"), nullptr);
    EXPECT_EQ(*f.otherText("HelpFile"), u"help.chm");
    EXPECT_EQ(f.get<MenuItem>("mnuZoom").caption(), u"&Vergr\u00f6\u00dfern");
}

TEST_F(LayoutTest, ElementsAddedAtRunTimeJoinTheForm) {
    Form f("TfrmSample");
    f.loadLayout(sample);
    auto& extra = f.add<Label>("lblExtra", &f.get<Panel>("panImage"));
    EXPECT_EQ(&f.get<Label>("lblExtra"), &extra);
    EXPECT_THROW(f.add<Label>("lblMessage"), std::invalid_argument);
    // The form's own name is taken as well, as it shares one list of names with its elements.
    EXPECT_THROW(f.add<Label>("TfrmSample"), std::invalid_argument);
    // Also shows that the two refused adds left no entry behind.
    EXPECT_EQ(f.elementNames().back(), "lblExtra");
}

}  // namespace

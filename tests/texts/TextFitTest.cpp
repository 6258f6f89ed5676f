// The windows' texts, in English and in every shipped language, measured with the
// Qt backend's font metrics in the windows' layouts: the captions of every window
// that has a layout must fit their element at its own font; the acquisition
// window's run-time texts (object and finger names, reasons, diagnostics lines,
// the message line's prompts and verdicts) must fit where the window shows them,
// the message line being allowed to shrink its font as the backend does, down to
// a readable size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "objects/ObjectCatalogue.h"
#include "platform/toolkit/Elements.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/FormLoader.h"
#include "platform/toolkit/qt/QtPlatform.h"
#include "platform/toolkit/qt/QtViews.h"
#include "resources/Resources.h"
#include "texts/Commonstringsform.h"
#include "texts/Encoding.h"
#include "texts/LanguageFile.h"
#include "texts/TableWalk.h"
#include "texts/Translation.h"
#include "windows/LayoutRules.h"

// Font configuration keeps caches for the life of the process; the leak checker
// of the sanitizer build is not to count them.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace qorv::texts {
namespace {

using tk::qt::toQFont;
using tk::qt::withoutAccelerators;

// The message line's font may shrink to fit a long verdict, but not below this.
constexpr int kSmallestMessagePixels = 10;

// Lines of the diagnostics list.
constexpr int kDiagnosticLines[] = {5, 6, 29, 30, 31, 32, 33, 34, 35, 43, 44, 45};

// Acquisition texts shown in the message line: prompts, evaluation results and
// segmentation verdicts.
constexpr int kMessageLineTexts[] = {8,  71, 72, 73, 74, 75, 76, 77, 78, 9,  25, 27, 52, 53, 11, 19,
                                     22, 47, 57, 58, 59, 60, 62, 63, 64, 65, 66, 67, 80, 81};

struct Language {
    std::string name;
    std::string file;  // "" for the built-in English
};

std::vector<Language> languages() {
    return {{"English", ""},
            {"German", QORV_LANGUAGE_DIR "/QORVGUIDEU.sib"},
            {"French", QORV_LANGUAGE_DIR "/QORVGUIFRA.sib"},
            {"Italian", QORV_LANGUAGE_DIR "/QORVGUIITA.sib"}};
}

class TextFit : public ::testing::TestWithParam<Language> {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(tk::QtPlatform::ensureApplication());
    }
    void SetUp() override {
        qt = std::make_unique<tk::QtPlatform>();
        tk::setPlatform(qt.get());
        const Language& lang = GetParam();
        if (!lang.file.empty()) {
            const LanguageFileContent file = readLanguageFile(lang.file);
            ASSERT_TRUE(file.ok()) << lang.file << ": " << file.error;
            for (TableId id : kTables) replaceTable(id, *file.find(tableClassName(id)));
        }
        setActiveLanguage(lang.file.empty() ? 1 : 2);
        form = window(TableId::Acquisition);
        // The narrowest the operator can make the window: anchored elements are
        // then at their smallest.
        form->setWidth(kMinWindowWidth);
    }
    void TearDown() override {
        for (TableId id : kTables) restoreBuiltInTable(id);
        setActiveLanguage(1);
        form.reset();
        tk::setPlatform(nullptr);
        qt.reset();
    }

    static constexpr TableId kTables[] = {TableId::Common, TableId::Acquisition, TableId::Unavailability,
                                          TableId::Zoom};

    // The window of a table from its layout, with its texts as it gets them: the
    // table's first column at creation, then the language in force over it. Null
    // for a window that has no layout yet.
    static std::unique_ptr<tk::Form> window(TableId id) {
        const std::string cls(tableClassName(id));
        if (!res::find("forms/" + cls + ".form")) return nullptr;
        auto w = tk::loadForm(cls);
        for (int slot = 1; slot <= activeLanguage(); ++slot)
            walkTable(table(id), slot, [&](std::string_view element, std::string_view property, const std::u16string& v) {
                return w->applyText(element, property, v);
            });
        return w;
    }

    tk::Element& element(const std::string& name) {
        tk::Element* e = form->element(name);
        EXPECT_NE(e, nullptr) << name;
        return *e;
    }

    // Where a label is too small for `text` at its own font, what it needs.
    static std::string labelShortfall(const tk::Label& lbl, const std::u16string& text) {
        const QRect area = tk::qt::labelTextRect(lbl);
        const int flags = tk::qt::labelTextFlags(lbl) & ~Qt::AlignVertical_Mask;
        const QRect need = QFontMetrics(toQFont(lbl.font()))
                               .boundingRect(QRect(0, 0, area.width(), 1 << 20), flags, withoutAccelerators(text));
        if (need.width() <= area.width() && need.height() <= area.height()) return {};
        std::ostringstream s;
        s << "needs " << need.width() << " x " << need.height() << ", has " << area.width() << " x " << area.height();
        return s.str();
    }

    static int textWidth(const tk::Element& e, const std::u16string& text) {
        return QFontMetrics(toQFont(e.font())).horizontalAdvance(withoutAccelerators(text));
    }

    // What the element needs around its caption, as the backend paints it.
    static int captionRoom(const tk::Element& e) {
        QStyle* style = QApplication::style();
        if (dynamic_cast<const tk::GroupBox*>(&e)) return e.width() - 2 * 8 - 4;  // title at 8 px, 4 px of gap
        if (dynamic_cast<const tk::CheckBox*>(&e))
            return e.width() - style->pixelMetric(QStyle::PM_IndicatorWidth) -
                   style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        return e.width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
    }

    void expectCaptionFits(tk::Element& e, const std::u16string& text, const std::string& what) {
        if (auto* lbl = dynamic_cast<tk::Label*>(&e)) {
            if (lbl->autoSize()) return;  // it takes the size of its text
            const std::string shortfall = labelShortfall(*lbl, text);
            EXPECT_TRUE(shortfall.empty()) << GetParam().name << ": " << what << " \"" << toUtf8(text) << "\" "
                                           << shortfall;
            return;
        }
        if (dynamic_cast<tk::MenuItem*>(&e)) return;  // menus size themselves to their entries
        EXPECT_LE(textWidth(e, text), captionRoom(e))
            << GetParam().name << ": " << what << " \"" << toUtf8(text) << "\" in " << e.width() << " px";
    }

    std::unique_ptr<tk::QtPlatform> qt;
    std::unique_ptr<tk::Form> form;
};

TEST_P(TextFit, EveryCaptionOfEveryWindowFitsItsElement) {
    int measured = 0;
    for (TableId id : {TableId::Acquisition, TableId::Unavailability, TableId::Zoom}) {
        std::unique_ptr<tk::Form> own = id == TableId::Acquisition ? nullptr : window(id);
        tk::Form* w = id == TableId::Acquisition ? form.get() : own.get();
        if (!w) continue;
        const TranslationTable& t = table(id);
        for (const auto& entry : t.entries(Section::stCaptions)) {
            tk::Element* e = w->element(entry.key);
            if (!e || e == w || t.isExcluded(entry.key, "Caption")) continue;
            expectCaptionFits(*e, e->caption(), t.className + "." + entry.key);
            ++measured;
        }
    }
    EXPECT_GT(measured, 20);
}

TEST_P(TextFit, ObjectNamesFitTheObjectCaption) {
    refreshTextCache();
    auto& lblItem = dynamic_cast<tk::Label&>(element("lblItem"));
    for (int id = 1; id <= 33; ++id) {
        if (!isValidObject(id)) continue;
        const std::u16string name = displayName(id);
        ASSERT_FALSE(name.empty()) << id;
        EXPECT_TRUE(labelShortfall(lblItem, name).empty())
            << GetParam().name << ": object " << id << " \"" << toUtf8(name) << "\" " << labelShortfall(lblItem, name);
    }
}

TEST_P(TextFit, FingerNamesAndReasonsFitTheSegmentSlots) {
    refreshTextCache();
    const TextCache& c = textCache();
    // A slot is named by its finger, a thumb by its hand; the name of a finger
    // that is not known is acquisition IDS_20.
    for (const std::u16string& name : {c.txtIndex, c.txtMiddle, c.txtRing, c.txtLittle, c.txtRight, c.txtLeft, acq(20)})
        for (const char* label : {"lblSegmName1", "lblFindSegm1"}) {
            auto& lbl = dynamic_cast<tk::Label&>(element(label));
            if (lbl.autoSize()) continue;  // it takes the size of the name
            EXPECT_TRUE(labelShortfall(lbl, name).empty())
                << GetParam().name << ": " << label << " \"" << toUtf8(name) << "\" " << labelShortfall(lbl, name);
        }
    auto& chooser = element("cmbReason1");
    const int arrow = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int key : {64, 65})
        EXPECT_LE(textWidth(chooser, common(key)) + arrow + 6, chooser.width())
            << GetParam().name << ": reason \"" << toUtf8(common(key)) << "\"";
    // The find labels over the image grow with their names; the names in the
    // slots have a fixed width.
    EXPECT_TRUE(dynamic_cast<tk::Label&>(element("lblFindSegm1")).autoSize());
}

TEST_P(TextFit, DiagnosticLinesFitTheList) {
    auto& list = element("lstDiag");
    // Measured in the narrowed window, not at the layout's own width.
    EXPECT_LT(list.width(), tk::loadForm("TfrmAcquisition")->element("lstDiag")->width());
    // The list's frame and the item's padding on both sides.
    const int room = list.width() - 2 * QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 8;
    for (int key : kDiagnosticLines) {
        const std::u16string text = acq(key);
        ASSERT_FALSE(text.empty()) << key;
        EXPECT_LE(textWidth(list, text), room) << GetParam().name << ": IDS_" << key << " \"" << toUtf8(text) << "\"";
    }
}

TEST_P(TextFit, MessageLineTextsAreNeverCut) {
    auto& lbl = dynamic_cast<tk::Label&>(element("lblMessage"));
    for (int key : kMessageLineTexts) {
        const std::u16string text = acq(key);
        ASSERT_FALSE(text.empty()) << key;
        lbl.setCaption(text);
        const QFont fitted = tk::qt::fittedLabelFont(lbl);
        const int pixels = fitted.pixelSize() > 0 ? fitted.pixelSize() : QFontInfo(fitted).pixelSize();
        const QRect area = tk::qt::labelTextRect(lbl);
        const QRect need = QFontMetrics(fitted).boundingRect(
            QRect(0, 0, area.width(), 1 << 20), tk::qt::labelTextFlags(lbl) & ~Qt::AlignVertical_Mask,
            withoutAccelerators(text));
        EXPECT_TRUE(need.width() <= area.width() && need.height() <= area.height())
            << GetParam().name << ": IDS_" << key << " is cut even at " << pixels << " px";
        EXPECT_GE(pixels, kSmallestMessagePixels) << GetParam().name << ": IDS_" << key << " \"" << toUtf8(text)
                                                  << "\" fits only at " << pixels << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, TextFit, ::testing::ValuesIn(languages()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qorv::texts

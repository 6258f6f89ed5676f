#pragma once
// Internal to the Qt backend: the view of each element and the widgets that
// paint the element kinds Qt has no widget for.
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <QPainter>
#include <QStyle>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/toolkit/BoxEditor.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/qt/QtPlatform.h"

namespace qorv::tk::qt {

QFont toQFont(const Font& f);
QColor toQColor(Color c);
QString toQString(const std::u16string& s);
// A caption without its & accelerator marks ("&&" stays one "&").
QString withoutAccelerators(const std::u16string& s);
int toVirtualKey(int qtKey);

// Draws a cue symbol into box in the colour that stands out most from the
// background it is drawn on (black or white).
void drawCue(QPainter& p, const QRectF& box, Cue cue, const QColor& background);
// Black or white, whichever contrasts more with the background.
QColor inkOn(const QColor& background);
// The font a label is painted in: its own, made smaller where needed until the
// whole caption fits the label (a long translation, a three-line verdict).
QFont fittedLabelFont(const Label& label);
// The text flags a label is painted with (alignment, layout, word wrap).
int labelTextFlags(const Label& label);
// Where a label's text goes: the label less the room its cue takes.
QRect labelTextRect(const Label& label);

// Pixels of new frames the image elements wrote straight into their window's
// backing store and showed, without a paint event (on the UI thread).
std::uint64_t& presentedPixels();
// Of those, the frames sent to an X display through an image of our own rather
// than by the backing store's flush.
std::uint64_t& framesSentToX();

class Backend;

class View : public ElementView {
public:
    View(Backend& backend, Element& e, QWidget* widget);
    ~View() override;
    void changed(Element& e, unsigned what) override;
    // Applies every part of the element's state.
    void applyAll();
    Element& element() { return element_; }
    QWidget* widget() const { return widget_; }
    Backend& backend() { return backend_; }
    std::vector<QWidget*> handles;  // box editor handles
    QWidget* imageSurface = nullptr;  // what paints an image's picture

private:
    void applyGeometry();
    void applyText();
    void applyState();
    void applyHandles();
    void applyListCues();
    void restack();
    std::optional<QRgb> listColour_;  // the colour the list's style sheet gives
    Backend& backend_;
    Element& element_;
    QWidget* widget_;
};

// Everything the Qt platform keeps about the windows it shows.
class Backend {
public:
    explicit Backend(QtPlatform& platform) : platform(platform) {}
    QtPlatform& platform;
    std::map<const Element*, std::unique_ptr<View>> views;
    std::map<int, QCursor> cursors;
    bool applyingGeometry = false;
    // Draws a visible mark on the button or check box that has the focus; set
    // on every push button of our windows and message boxes.
    std::unique_ptr<QStyle> focusStyle;
    QStyle* focusMarkStyle();

    View* viewOf(const Element& e) const {
        auto it = views.find(&e);
        return it == views.end() ? nullptr : it->second.get();
    }
    // Creates the widgets of a form (once) and of elements added since.
    void build(Form& f);
    void buildChildren(Element& parent, QWidget* parentWidget);
    void destroy(Form& f);
    QCursor cursorFor(int id) const;
    // The box editors of a form that edit boxes on this container.
    std::vector<BoxEditor*> editorsOf(Element& container);
};

}  // namespace qorv::tk::qt

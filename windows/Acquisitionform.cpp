// Creation, session-start initialisation, geometry, closing and destruction of
// the acquisition window.
#include "windows/Acquisitionform.h"

#include <cstring>
#include <new>

#include "windows/BmpReader.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "resources/Resources.h"
#include "texts/Commonstringsform.h"
#include "texts/MessageBox.h"

namespace qorv {

namespace {
constexpr int kAdvancedViewGroup = 1;

// Gives null both for a name that is not among the resources and for bytes that do not decode.
// compose() and itemPicture() test for that and do without the picture.
std::shared_ptr<tk::Bitmap> loadBmpResource(const std::string& path) {
    auto bytes = res::find(path);
    if (!bytes) return nullptr;
    auto bmp = decodeBmp(*bytes);
    if (!bmp) return nullptr;
    return std::make_shared<tk::Bitmap>(std::move(*bmp));
}
}  // namespace

// The commands are the request's; the window's buttons, keys, pedal and panel
// ticks call them, and the window shows and asks what they need.
class TfrmAcquisition::CommandView final : public TCommandView {
public:
    // Runs while the window is still being constructed, so it may only keep the reference and must
    // not call into the window. The other two views follow the same rule.
    explicit CommandView(TfrmAcquisition& w) : w_(w) {}
    void pump() override { w_.pump(); }
    void showMessage(const std::u16string& text, MessageKind kind) override { w_.showMessage(text, kind); }
    bool confirm(const std::u16string& question) override {
        // Closing the box without an answer counts as yes; only No keeps the request.
        return texts::showMessageBox(question, tk::MsgKind::Confirmation, {tk::MsgButton::Yes, tk::MsgButton::No}) !=
               tk::MsgButton::No;
    }
    void warn(const std::u16string& text) override {
        texts::showMessageBox(text, tk::MsgKind::Warning, {tk::MsgButton::OK});
    }
    bool askUnavailability() override { return w_.askUnavailability(); }
    void restart() override { w_.startAcquisition(); }
    void finishSegmentBoxes() override { w_.finishSegmentBoxes(); }
    void storeReferenceMinutiae() override { w_.storeReferenceMinutiae(); }

private:
    TfrmAcquisition& w_;
};

// The start sequence is the request's; the window draws the start look and
// owns the pedal's listening timer and the scanner's event handler.
class TfrmAcquisition::StartView final : public TStartView {
public:
    explicit StartView(TfrmAcquisition& w) : w_(w) {}
    void pump() override { w_.pump(); }
    void showStart() override { w_.showStart(); }
    void showSegmentSlots(unsigned cancelledFindModes) override {
        // Slots that were waiting for a click give the image its cursor and
        // the clipping frame back.
        if (cancelledFindModes != 0) w_.showFindModeLeft();
        w_.showSegmentSlots();
        w_.enableFindButtons(false);
        w_.shpClip.setDraggable(false);
    }
    void listenForPedalRelease() override { w_.startPedalListening(pedalWaitForRelease); }
    void stopListening() override { w_.ListenerTimer.setEnabled(false); }
    // The scanner may hold the handler longer than the window lives, so it carries a weak
    // reference to the window's alive flag and touches `w` only after finding the flag true. With
    // the window gone, or its destructor already running, an event is answered with 0.
    ScannerEventHandler scannerEventHandler() override {
        std::weak_ptr<bool> alive = w_.alive_;
        return [&w = w_, alive](const ScannerEvent& e) {
            auto a = alive.lock();
            if (!a || !*a) return 0;
            return w.handleScannerEvent(e);
        };
    }
    void* scannerContext() override { return &w_; }

private:
    TfrmAcquisition& w_;
};

// The scanner's events are the request's; the window draws what they change.
class TfrmAcquisition::EventView final : public TScannerEventView {
public:
    explicit EventView(TfrmAcquisition& w) : w_(w) {}
    void pump() override { w_.pump(); }
    // The request passes text numbers; they become words of the acquisition table only here.
    void showMessage(int textId, MessageKind kind) override { w_.showMessage(texts::acq(textId), kind); }
    void showPreview() override { w_.showPreview(); }
    void showRollPrompt(int textId) override { w_.showRollPrompt(textId); }
    void showDiagnostics() override { w_.refreshDiagnostics(); }
    void showFrameRate() override { w_.updateFrameRate(); }
    void showFrame(bool resized) override { w_.showFrame(resized); }
    void showContrast() override { w_.updateContrastBar(); }
    void showPalmCompleteness() override { w_.updatePalmCompletenessBar(); }
    void showInvalidClipPosition() override { tk::platform().plainErrorBox(u"Invalid clipping position!"); }
    void showClip() override { w_.showClipRect(); }
    void evaluate() override { w_.showAcquisitionEnd(); }

private:
    TfrmAcquisition& w_;
};

// Members are initialised in the order the class declares them, whatever the order in this list.
// That order has to keep layoutLoaded_, whose comma expression runs loadLayout() and then stores
// true, ahead of the references that get() binds by element name. It also has to keep each view
// ahead of the object that is given it: commandView_ before commands_, startView_ before start_,
// eventView_ before events_.
TfrmAcquisition::TfrmAcquisition(TRequestSession& sessionArg, TSessionSettings& settingsArg, std::u16string person,
                                 int sessionOpts, bool singleMode)
    : tk::Form("TfrmAcquisition"),
      layoutLoaded_((loadLayout(), true)),
      equipment_(req_, sessionArg, settingsArg),
      commandView_(std::make_unique<CommandView>(*this)),
      commands_(req_, equipment_, sessionArg, *commandView_),
      startView_(std::make_unique<StartView>(*this)),
      start_(req_, commands_, sessionArg, settingsArg, *startView_),
      eventView_(std::make_unique<EventView>(*this)),
      events_(req_, sessionArg, settingsArg, equipment_, *eventView_),
      personId(std::move(person)),
      session(sessionArg),
      settings(settingsArg),
      panTop(get<tk::Panel>("panTop")),
      cmdStop(get<tk::ImageButton>("cmdStop")),
      cmdNext(get<tk::ImageButton>("cmdNext")),
      cmdRepeat(get<tk::ImageButton>("cmdRepeat")),
      cmdSkip(get<tk::ImageButton>("cmdSkip")),
      cmdStopSeq(get<tk::ImageButton>("cmdStopSeq")),
      grpMessage(get<tk::GroupBox>("grpMessage")),
      lblMessage(get<tk::Label>("lblMessage")),
      panButtons(get<tk::Panel>("panButtons")),
      grpPersonID(get<tk::GroupBox>("grpPersonID")),
      lblPersonID(get<tk::Label>("lblPersonID")),
      grpScannedObject(get<tk::GroupBox>("grpScannedObject")),
      lblItem(get<tk::Label>("lblItem")),
      imgItemPicture(get<tk::Image>("imgItemPicture")),
      grpScanningInfo(get<tk::GroupBox>("grpScanningInfo")),
      panContrast(get<tk::Panel>("panContrast")),
      pbContrast(get<tk::ProgressBar>("pbContrast")),
      shpLimit1(get<tk::Shape>("shpLimit1")),
      shpLimit2(get<tk::Shape>("shpLimit2")),
      lblLimit1(get<tk::Label>("lblLimit1")),
      lblLimit2(get<tk::Label>("lblLimit2")),
      shp0(get<tk::Shape>("shp0")),
      shp100(get<tk::Shape>("shp100")),
      panPalmCompleteness(get<tk::Panel>("panPalmCompleteness")),
      pbPalmCompleteness(get<tk::ProgressBar>("pbPalmCompleteness")),
      shpPalmCompletenessTh1(get<tk::Shape>("shpPalmCompletenessTh1")),
      shpPalmCompletenessTh2(get<tk::Shape>("shpPalmCompletenessTh2")),
      lblPalmCompletenessTh1(get<tk::Label>("lblPalmCompletenessTh1")),
      lblPalmCompletenessTh2(get<tk::Label>("lblPalmCompletenessTh2")),
      shpCompl0(get<tk::Shape>("shpCompl0")),
      shpCompl100(get<tk::Shape>("shpCompl100")),
      cmdAdvancedView(get<tk::ImageButton>("cmdAdvancedView")),
      lblFrameRateLabel(get<tk::Label>("lblFrameRateLabel")),
      lblFrameRate(get<tk::Label>("lblFrameRate")),
      panBottom(get<tk::Panel>("panBottom")),
      grpDiag(get<tk::GroupBox>("grpDiag")),
      lstDiag(get<tk::ListBox>("lstDiag")),
      cmdHelpDiagnostic(get<tk::Button>("cmdHelpDiagnostic")),
      panCenter(get<tk::Panel>("panCenter")),
      panEvaluation(get<tk::Panel>("panEvaluation")),
      grpSegmentation(get<tk::GroupBox>("grpSegmentation")),
      panSegm12(get<tk::Panel>("panSegm12")),
      panSegm34(get<tk::Panel>("panSegm34")),
      grpEvaluation(get<tk::GroupBox>("grpEvaluation")),
      panIAFISQuality(get<tk::Panel>("panIAFISQuality")),
      lblIAFISQuality(get<tk::Label>("lblIAFISQuality")),
      panQualityScheme(get<tk::Panel>("panQualityScheme")),
      shpIAFISQualityGood(get<tk::Shape>("shpIAFISQualityGood")),
      lblIAFISQualityGoodSign(get<tk::Label>("lblIAFISQualityGoodSign")),
      lblIAFISQualityGood(get<tk::Label>("lblIAFISQualityGood")),
      shpIAFISQualityMedium(get<tk::Shape>("shpIAFISQualityMedium")),
      lblIAFISQualityMediumSign(get<tk::Label>("lblIAFISQualityMediumSign")),
      lblIAFISQualityMedium(get<tk::Label>("lblIAFISQualityMedium")),
      shpIAFISQualityBad(get<tk::Shape>("shpIAFISQualityBad")),
      lblIAFISQualityBadSign(get<tk::Label>("lblIAFISQualityBadSign")),
      lblIAFISQualityBad(get<tk::Label>("lblIAFISQualityBad")),
      panCompositeImageInfo(get<tk::Panel>("panCompositeImageInfo")),
      lblArtefactSize(get<tk::Label>("lblArtefactSize")),
      panArtefactsScheme(get<tk::Panel>("panArtefactsScheme")),
      shpArtefactSizeGood(get<tk::Shape>("shpArtefactSizeGood")),
      lblArtefactSizeGoodSign(get<tk::Label>("lblArtefactSizeGoodSign")),
      lblArtefactSizeGood(get<tk::Label>("lblArtefactSizeGood")),
      shpArtefactSizeMedium(get<tk::Shape>("shpArtefactSizeMedium")),
      lblArtefactSizeMediumSign(get<tk::Label>("lblArtefactSizeMediumSign")),
      lblArtefactSizeMedium(get<tk::Label>("lblArtefactSizeMedium")),
      shpArtefactSizeBad(get<tk::Shape>("shpArtefactSizeBad")),
      lblArtefactSizeBadSign(get<tk::Label>("lblArtefactSizeBadSign")),
      lblArtefactSizeBad(get<tk::Label>("lblArtefactSizeBad")),
      panArtefactsArea(get<tk::Panel>("panArtefactsArea")),
      chkShowHideMarker(get<tk::CheckBox>("chkShowHideMarker")),
      panImageContainer(get<tk::Panel>("panImageContainer")),
      panImageSpace(get<tk::Panel>("panImageSpace")),
      panImage(get<tk::Panel>("panImage")),
      imgImage(get<tk::Image>("imgImage")),
      imgMarker(get<tk::Image>("imgMarker")),
      lblStartMessage(get<tk::Label>("lblStartMessage")),
      shpClip(get<tk::Shape>("shpClip")),
      popSegmMenu(get<tk::PopupMenu>("popSegmMenu")),
      popRemoveSegmMenu(get<tk::PopupMenu>("popRemoveSegmMenu")),
      mnuRemove(get<tk::MenuItem>("mnuRemove")),
      mnuZoom(get<tk::MenuItem>("mnuZoom")),
      ListenerTimer(get<tk::Timer>("ListenerTimer")) {
    // Read later from the request: initWindow() tests the options for soHideAdvancedView, and
    // TntFormShow() picks the hint of the sequence button by the mode.
    req_.sessionOptions = static_cast<uint32_t>(sessionOpts);
    req_.singleAcquisition = singleMode;
    FormCreate();
}

// The alive flag drops before anything is torn down. The scanner handler and the deferred layout
// call check it, so one that arrives during or after FormDestroy() leaves the half-cleared window
// alone.
TfrmAcquisition::~TfrmAcquisition() {
    *alive_ = false;
    FormDestroy();
}

ScannerPort& TfrmAcquisition::scanner() { return session.scanner(); }

void TfrmAcquisition::pump() { tk::platform().pumpMessages(); }

// Reports the error before failing the request, so that the cause is on record by the time the
// request ends.
void TfrmAcquisition::scannerFailed(const char* operation, int status) {
    session.reportScannerError(operation, status);
    failRequest();
}

// ---- creation ---------------------------------------------------------------------------

void TfrmAcquisition::FormCreate() {
    textsRegistration_ = std::make_unique<texts::WindowRegistration>(texts::TableId::Acquisition, *this);
    buildGlyphs();
    // Looked up with find(), which gives a pointer, so a layout may lack the editor; code that
    // uses it has to test for null, as FormDestroy() does.
    boxEditor = find<tk::BoxEditor>("boxEditor");
    // Fills the slot pointers that the loops below and bindHandlers() dereference, so it has to
    // come before them.
    findSegmentSlotElements();
    ilUnavailability = {loadBmpResource("glyphs/imgReasonAmputated.bmp"), loadBmpResource("glyphs/imgReasonBandaged.bmp")};
    for (SegmentSlot& s : segmentSlots)
        if (s.boxShape) s.boxShape->hide();
    // Back to front: image, marker, segment boxes, clipping frame, shadows, names.
    imgImage.bringToFront();
    // Each call lifts its element above those raised earlier, so the order of the calls is the
    // stacking order. An element added to the image area needs its place in this sequence.
    imgMarker.bringToFront();
    lblStartMessage.bringToFront();
    for (SegmentSlot& s : segmentSlots) s.boxShape->bringToFront();
    shpClip.bringToFront();
    // Counting down leaves slot 0 topmost among its kind. All four shadows are raised before the
    // first name, so no shadow can cover a neighbouring slot's name.
    for (int i = 3; i >= 0; --i) segmentSlots[i].findShadow->bringToFront();
    for (int i = 3; i >= 0; --i) segmentSlots[i].findLabel->bringToFront();
    ListenerTimer.setEnabled(false);
    bindHandlers();
    bindEvaluationHandlers();
    if (session.compactLayout()) applyCompactLayout();
}

void TfrmAcquisition::bindHandlers() {
    cmdStop.onClick = [this](tk::Element&) { cmdStopClick(); };
    cmdNext.onClick = [this](tk::Element&) { cmdNextClick(); };
    cmdRepeat.onClick = [this](tk::Element&) { cmdRepeatClick(); };
    cmdSkip.onClick = [this](tk::Element&) { cmdSkipClick(); };
    cmdStopSeq.onClick = [this](tk::Element&) { cmdStopSeqClick(); };
    cmdAdvancedView.onClick = [this](tk::Element&) { cmdAdvancedViewClick(); };
    onCloseQuery = [this](tk::Form&, bool& canClose) { FormCloseQuery(canClose); };
    // The key is passed on by reference, so FormKeyDown() can swallow it by setting it to 0.
    onKeyDown = [this](tk::Form&, int& key, tk::Shift) { FormKeyDown(key); };
    onSizing = [this](tk::Form&, tk::SizingEdge edge, tk::Rect& proposed) { FormSizing(edge, proposed); };
    onShow = [this](tk::Form&) { TntFormShow(); };
    onResize = [this](tk::Element&) { FormResize(); };
    // A short drag does not leave the frame itself, so the frame has to accept its own drag; the
    // point is already relative to it here.
    shpClip.onDragOver = [this](tk::Element&, tk::Element&, tk::Point p, bool& accept) {
        accept = true;
        shpClipDragOver(p);
    };
    // A drag that passes over the image reaches the frame with the point made
    // relative to it.
    imgImage.onDragOver = [this](tk::Element& self, tk::Element& source, tk::Point p, bool& accept) {
        // Only the clipping frame may be dragged over the image; for another source `accept` keeps
        // the value it came with.
        if (&source != &shpClip) return;
        accept = true;
        // Goes through screen coordinates because the two elements have different origins. With
        // the image's left edge at screen x 200 and the frame's at 230, x 50 in the image is 250
        // on the screen and 20 in the frame.
        const tk::Point screen = self.clientToScreen(p);
        shpClipDragOver(shpClip.screenToClient(screen));
    };
    shpClip.onEndDrag = [this](tk::Element&, tk::Element*, tk::Point) { shpClipEndDrag(); };
    chkShowHideMarker.onClick = [this](tk::Element&) { chkShowHideMarkerClick(); };
    // The slot number is captured by copy; a reference to `i` would dangle as soon as the loop
    // ends.
    for (int i = 0; i < 4; ++i)
        segmentSlots[i].reasonBox->onChange = [this, i](tk::Element&) { cmbReasonClick(i); };
    bindSegmentEditing();
    // Lets the form see keys whichever element has the focus, which FormKeyDown() needs to turn
    // Escape into a close.
    setKeyPreview(true);
}

// Overrides positions and sizes of the loaded layout, in pixels. The values depend on each other,
// so a change to one group has to be carried on to those below it.
void TfrmAcquisition::applyCompactLayout() {
    // Short screens: smaller person and object groups, a lower diagnostics strip.
    grpPersonID.setHeight(52);
    lblPersonID.setHeight(30);
    grpScannedObject.setTop(54);
    // Computed from the object group's new top, so it must come after the setTop() above. With a
    // group 100 high the result is 54 + 100 + 2 = 156.
    grpScanningInfo.setTop(grpScannedObject.top() + grpScannedObject.height() + 2);
    panBottom.setHeight(70);
    // The list and the help button share one height, 24 less than the strip's 70; change the three
    // together.
    lstDiag.setHeight(46);
    cmdHelpDiagnostic.setHeight(46);
}

// Gives each button a glyph made of up to four icons. For "Stop" these are glyphs/imgStop.bmp and
// glyphs/imgStopDisabled.bmp, drawn into a bitmap of 64 by 32, and the same two names with "@2x"
// before ".bmp", drawn into one of 128 by 64 that is attached as the double-size version.
void TfrmAcquisition::buildGlyphs() {
    struct GlyphSource {
        tk::ImageButton* button;
        const char* icon;
        int side;  // of the icon, in pixels
    };
    const GlyphSource sources[] = {{&cmdStop, "Stop", 32},
                                   {&cmdNext, "Ok", 32},
                                   {&cmdRepeat, "Repeat", 32},
                                   {&cmdSkip, "Skip", 32},
                                   {&cmdStopSeq, "Cancel", 32},
                                   {&get<tk::ImageButton>("cmdFindSegm1"), "FindSegm", 16},
                                   {&get<tk::ImageButton>("cmdFindSegm2"), "FindSegm", 16},
                                   {&get<tk::ImageButton>("cmdFindSegm3"), "FindSegm", 16},
                                   {&get<tk::ImageButton>("cmdFindSegm4"), "FindSegm", 16}};
    const tk::Color face = tk::colors::buttonFace;
    // Enabled and disabled icon side by side on the button face; suffix "@2x"
    // names the icons drawn at twice the size.
    const auto compose = [&](const std::string& base, const std::string& suffix, int side, bool doubled) {
        // The whole bitmap is first filled with the button's face colour, so see-through pixels,
        // missing icons and icons that are too small show plain button.
        auto glyph = std::make_shared<tk::Bitmap>(2 * side, side, tk::Bitmap::Format::Rgb24);
        for (int y = 0; y < side; ++y) {
            uint8_t* row = glyph->scanLine(y);
            for (int x = 0; x < 2 * side; ++x) {
                // A pixel is three bytes in the order blue, green, red.
                row[3 * x] = face.b();
                row[3 * x + 1] = face.g();
                row[3 * x + 2] = face.r();
            }
        }
        const std::shared_ptr<tk::Bitmap> halves[2] = {loadBmpResource(base + suffix + ".bmp"),
                                                       loadBmpResource(base + "Disabled" + suffix + ".bmp")};
        // Set once at least one half has a usable icon. If neither has, the double-size call
        // returns null instead of a bare face, so no empty picture is attached beside a small one
        // that may have its icons.
        bool found = false;
        for (int half = 0; half < 2; ++half) {
            const auto& icon = halves[half];
            // The copy below reads three bytes per pixel, so an icon in another format is passed
            // over and its half stays bare.
            if (!icon || icon->format() != tk::Bitmap::Format::Rgb24) continue;
            found = true;
            // The limits keep the copy inside both bitmaps: for side 32, an icon 40 pixels high is
            // cut to 32 rows, and one of 24 leaves the last 8 rows in the face colour.
            for (int y = 0; y < std::min(side, icon->height()); ++y) {
                const uint8_t* src = icon->scanLine(y);
                // The disabled icon starts `side` pixels to the right: for side 32 that is byte 96
                // of the row.
                uint8_t* dst = glyph->scanLine(y) + 3 * side * half;
                for (int x = 0; x < std::min(side, icon->width()); ++x) {
                    // Magenta is the see-through colour of the icons.
                    if (src[3 * x] == 255 && src[3 * x + 1] == 0 && src[3 * x + 2] == 255) continue;
                    std::memcpy(dst + 3 * x, src + 3 * x, 3);
                }
            }
        }
        // The small glyph is always made (the bare face when its icons are missing).
        return found || !doubled ? glyph : nullptr;
    };
    for (const GlyphSource& g : sources) {
        const std::string base = std::string("glyphs/img") + g.icon;
        // Used without a null test below, which holds because compose() returns null only for the
        // double size.
        auto glyph = compose(base, "", g.side, false);
        glyph->setDoubleSize(compose(base, "@2x", 2 * g.side, true));
        // The 2 matches the two halves of the glyph, enabled and disabled; it has to change if
        // compose() draws another number of them.
        g.button->setGlyph(glyph, 2);
    }
}

// Decoded when an object first shows it: a session holds only the pictures of
// the objects it acquired, not megabytes of all of them from its start.
const std::shared_ptr<tk::Bitmap>& TfrmAcquisition::itemPicture(int id) {
    // The function returns a reference, so an id out of range needs a null pointer that outlives
    // the call.
    static const std::shared_ptr<tk::Bitmap> none;
    if (id < 0 || id >= kObjectItemCount) return none;
    auto& picture = itemPictures[static_cast<std::size_t>(id)];
    if (!picturesLoaded_[static_cast<std::size_t>(id)]) {
        // Marked before the attempt, so a picture that is missing or does not decode is tried once
        // and not again each time the object is shown.
        picturesLoaded_[static_cast<std::size_t>(id)] = true;
        const std::string base = "pictures/object" + std::to_string(id);
        picture = loadBmpResource(base + ".bmp");
        if (picture) picture->setDoubleSize(loadBmpResource(base + "@2x.bmp"));
    }
    return picture;
}

void TfrmAcquisition::findSegmentSlotElements() {
    for (int i = 0; i < 4; ++i) {
        // Slots count from 0 but the element names from 1: slot 0 takes "lblSegmName1", slot 3
        // "lblSegmName4".
        const std::string n = std::to_string(i + 1);
        SegmentSlot& s = segmentSlots[i];
        s.nameLabel = &get<tk::Label>("lblSegmName" + n);
        s.qualityLabel = &get<tk::Label>("lblQualitySegm" + n);
        s.iafisLabel = &get<tk::Label>("lblIAFIS" + n);
        s.unavailabilityLabel = &get<tk::Label>("lblUnavailability" + n);
        s.findButton = &get<tk::ImageButton>("cmdFindSegm" + n);
        s.findLabel = &get<tk::Label>("lblFindSegm" + n);
        s.findShadow = &get<tk::Label>("lblFindSegmShadow" + n);
        s.boxShape = &get<tk::Shape>("shpSegmBox" + n);
        s.reasonBox = &get<tk::ComboBox>("cmbReason" + n);
        s.patternMark = &get<tk::Image>("imgPatternErr" + n);
        s.angleMark = &get<tk::Image>("imgAngleErr" + n);
        // The slot's handlers find their slot by the tag.
        for (tk::Element* e : {static_cast<tk::Element*>(s.reasonBox), static_cast<tk::Element*>(s.findButton),
                               static_cast<tk::Element*>(s.findLabel), static_cast<tk::Element*>(s.boxShape)})
            e->setTag(i);
    }
}

// Prepares the window and its request for a session. On false the cause has already been reported
// to the session, so the caller need not report it again; the steps after the failed one have not
// been done.
bool TfrmAcquisition::initWindow() {
    setCaption(session.windowCaption());
    cmdAdvancedView.setVisible((req_.sessionOptions & soHideAdvancedView) == 0);
    try {
        // Entry i holds i in all three colour channels, so a pixel value is its own grey level:
        // 128 becomes 0x808080.
        for (int i = 0; i < 256; ++i) req_.greyPalette[i] = uint32_t(i) << 16 | uint32_t(i) << 8 | uint32_t(i);
        req_.frameBitmap = std::make_shared<tk::Bitmap>(0, 0, tk::Bitmap::Format::Indexed8);
        req_.frameBitmap->setPalette(req_.greyPalette);
        req_.resultBitmap = std::make_shared<tk::Bitmap>(0, 0, tk::Bitmap::Format::Indexed8);
        req_.resultBitmap->setPalette(req_.greyPalette);
        // Allocated here, inside the try, so that a lack of memory is reported as err::memory at
        // the start rather than in the middle of an acquisition.
        req_.segmenterWorkBuffer.resize(TAcquisitionRequest::kSegmenterWorkBufferSize);
    } catch (const std::bad_alloc&) {
        session.report(err::memory, texts::acq(0));
        return false;
    }
    imgImage.setBitmap(req_.frameBitmap);
    // Reset first, as showSegmentSlots() is to show the cleared state of the slots.
    req_.resetSegmentSlots();
    showSegmentSlots();
    buildObjectItems();
    lblPersonID.setCaption(personId);
    // If picture 0 is missing, the element keeps what it showed before.
    if (itemPicture(0)) imgItemPicture.setBitmap(itemPicture(0));
    uint32_t equipment = 0;
    if (int st = scanner().getOptionalExternalEquipment(&equipment); st != scanner::kOk) {
        session.reportScannerError("QORVAPI_GetOptionalExternalEquipment", st);
        return false;
    }
    // The answer is a bit mask with one bit per device. The flags are set only after the query
    // succeeded; on an error they keep their earlier values.
    req_.hasPedal = equipment & equipPedal;
    req_.hasScannerSound = equipment & equipScannerSound;
    req_.hasFingerLeds = equipment & equipFingerLeds;
    req_.hasLcdPanel = equipment & equipLcdPanel;
    return true;
}

// Takes the captions from the text cache as it stands now, so the items do not follow later
// changes of the texts by themselves. Calling it again replaces all of them, index by object id.
void TfrmAcquisition::buildObjectItems() {
    const auto captions = objectCaptions(texts::textCache());
    for (int id = 0; id < kObjectItemCount; ++id)
        objectItems[id] = std::make_unique<TSeqItem>(TSeqItem{captions[id]});
}

// An id out of range gives an empty text, and so does a valid one before buildObjectItems() or
// after FormDestroy(). The reference points into the item, so it must not be kept across either of
// those calls.
const std::u16string& TfrmAcquisition::objectCaption(int objectId) const {
    static const std::u16string none;
    if (objectId < 0 || objectId >= kObjectItemCount || !objectItems[objectId]) return none;
    return objectItems[objectId]->text;
}

// Releases what the window and the request hold, from the destructor, while the elements still
// exist. It must cope with a window whose initWindow() failed or never ran, so it relies only on
// calls that also work on empty pointers and buffers.
void TfrmAcquisition::FormDestroy() {
    if (boxEditor) {
        boxEditor->setEnabled(false);
        boxEditor->clearBoxes();
    }
    ListenerTimer.setEnabled(false);
    // Taken off before the bitmaps go, so that a resize during the teardown no longer reaches
    // FormResize().
    onResize = nullptr;
    // The image was given the request's frame bitmap as a shared pointer. It lets go first;
    // otherwise the reset() below would drop only the request's share.
    imgImage.setBitmap(nullptr);
    req_.frameBitmap.reset();
    req_.resultBitmap.reset();
    req_.segmenterWorkBuffer.clear();
    // clear() alone keeps the capacity; this asks for the memory itself to be given back.
    req_.segmenterWorkBuffer.shrink_to_fit();
    for (SegmentState& s : req_.segments) s.bitmap.reset();
    for (auto& img : req_.segmentImages) img.clear();
    for (auto& item : objectItems) item.reset();
}

// ---- showing, sizing, closing ---------------------------------------------------------------

void TfrmAcquisition::TntFormShow() {
    cmdStopSeq.setHint(req_.singleAcquisition ? texts::acq(54) : texts::acq(68));
    // The image area is laid out once the window is on the screen.
    std::weak_ptr<bool> alive = alive_;
    // The call runs after this handler has returned, and the window may be destroyed by then, so
    // it checks the alive flag before it touches `this`.
    tk::platform().postDeferred([this, alive] {
        if (auto a = alive.lock(); a && *a) layoutImageArea();
    });
}

// Corrects the proposed rectangle in place while the user drags an edge. The least width is fixed,
// the least height is the session's.
void TfrmAcquisition::FormSizing(tk::SizingEdge edge, tk::Rect& proposed) {
    proposed = applyMinimumSize(edge, proposed, kMinWindowWidth, session.minWindowHeight());
}

// The height follows the button's state rather than a count of clicks, so the button and the group
// cannot get out of step.
void TfrmAcquisition::cmdAdvancedViewClick() {
    grpScanningInfo.setHeight(cmdAdvancedView.down() ? kScanningInfoAdvancedHeight : kScanningInfoHeight);
}

// Closing takes two passes. While the session is not closing, the attempt is refused and handed to
// the commands as a request; only an attempt made once sessionClosing is set goes through. Code
// that wants the window gone therefore has to set that flag before it calls close().
void TfrmAcquisition::FormCloseQuery(bool& canClose) {
    if (req_.sessionClosing) {
        canClose = true;
        return;
    }
    canClose = false;
    commands_.closeRequested();
}

// Escape is set to 0 so that it goes no further, then takes the same path as any other attempt to
// close: close() leads to FormCloseQuery(), which may refuse.
void TfrmAcquisition::FormKeyDown(int& key) {
    if (key == tk::keys::Escape) {
        key = 0;
        close();
    }
}

}  // namespace qorv

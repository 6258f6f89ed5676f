#pragma once
// The acquisition window: one per session, created hidden by the session start
// and destroyed by the session stop. Every acquisition request drives it once:
// prepareObject() lays the window out for the object and starts the scanner,
// the scanner's events feed the live preview, the final image is evaluated and
// the operator (or the pedal, the panel, automatic acceptance) decides. The
// outcome is acquisitionResult, which the blocking acquisition call returns.
//
// The window is a toolkit form loaded from resources/forms/TfrmAcquisition.form;
// the handlers are public so that the acquisition call, the evaluation, the
// controls and the tests reach them by their names.
//
// Files: Acquisitionform.cpp (creation, initWindow, geometry, destruction),
// Preparation.cpp (prepareObject and the evaluation-area layout), Layout.cpp
// (image area, resize, minimum size), Workflow.cpp (start sequence and
// commands), ScannerEvents.cpp (events, frames, displays, clipping rectangle),
// Segments.cpp (segment slots until the segmentation builds them fully),
// Controls.cpp and Signals.cpp (pedal, panel, lights, sounds), and the
// evaluation's files in evaluation/.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/ControlsRules.h"
#include "acquisition/DelayedCall.h"
#include "acquisition/Commands.h"
#include "acquisition/Equipment.h"
#include "acquisition/Request.h"
#include "acquisition/RequestSession.h"
#include "acquisition/ScannerEvents.h"
#include "acquisition/StartSequence.h"
#include "corrections/Unavailabilityreason.h"
#include "evaluation/Pipeline.h"
#include "evaluation/SegmentRules.h"
#include "evaluation/Segmentation.h"
#include "windows/LayoutRules.h"
#include "platform/ports/ScannerPort.h"
#include "platform/ports/SegmenterPort.h"
#include "platform/toolkit/BoxEditor.h"
#include "platform/toolkit/Elements.h"
#include "platform/toolkit/Form.h"
#include "texts/Translation.h"

namespace qorv {

struct TSessionSettings;
class ScannerPort;

// One caption of the object list, indexed by object ID.
struct TSeqItem {
    std::u16string text;
};

// The elements that show one finger of a slap (found once at creation); the
// finger's state is the request's SegmentState.
struct SegmentSlot {
    tk::Label* nameLabel = nullptr;
    tk::Label* qualityLabel = nullptr;
    tk::Label* iafisLabel = nullptr;
    tk::Label* unavailabilityLabel = nullptr;
    tk::ImageButton* findButton = nullptr;
    tk::Label* findLabel = nullptr;
    tk::Label* findShadow = nullptr;
    tk::Shape* boxShape = nullptr;
    tk::ComboBox* reasonBox = nullptr;
    tk::Image* patternMark = nullptr;
    tk::Image* angleMark = nullptr;
    tk::MenuItem* menuEntry = nullptr;
};

class TfrmAcquisition : public tk::Form {
public:
    using AfterStartCallback = TAcquisitionRequest::AfterStartCallback;

    TfrmAcquisition(TRequestSession& session, TSessionSettings& settings, std::u16string personId,
                    int sessionOptions, bool singleMode);

    // The request, read by the acquisition call and the getters.
    TAcquisitionRequest& request() { return req_; }
    const TAcquisitionRequest& request() const { return req_; }
    ~TfrmAcquisition() override;

    // ---- creation and session ----------------------------------------------------
    // Once, by the session start. False after it reported code 1 "Not enough
    // memory" or a scanner error; the window is then closed without questions.
    bool initWindow();
    // Outer bounds of the window on the screen (the session's window geometry).
    tk::Rect geometry() const { return bounds(); }
    void setGeometry(tk::Rect r) { setBounds(r); }
    // Lets the next close go through without operator questions (session stop).
    void markClosing() { req_.sessionClosing = true; }
    void FormCreate();
    void FormDestroy();
    void FormResize();
    void TntFormShow();
    void FormCloseQuery(bool& canClose);
    void FormKeyDown(int& key);
    // The minimum size while the operator drags an edge or corner.
    void FormSizing(tk::SizingEdge edge, tk::Rect& proposed);
    void cmdAdvancedViewClick();

    // ---- object list ---------------------------------------------------------------
    void buildObjectItems();
    const std::u16string& objectCaption(int objectId) const;

    // ---- one request -----------------------------------------------------------------
    void prepareObject(int objectId);
    void layoutEvaluationArea();
    void layoutImageArea();
    void startAcquisition();
    // The start after the pedal is released: the scanner's start call.
    void continueStart();
    // The start look of the displays, drawn as a start begins.
    void showStart();
    void showMessage(const std::u16string& text, MessageKind kind);
    // Accept and Repeat as offered to the operator: the request's value and the
    // button that shows it.
    void setAcceptEnabled(bool enabled);
    void setRepeatEnabled(bool enabled);
    // Sets the result of a decision (skip, stop) unless another came first.
    void finish(int32_t code);
    void cmdStopClick();
    void cmdNextClick();
    // Pedal and panel listening for the operator's decision after an evaluation.
    void listenForDecision();
    void cmdRepeatClick();
    void cmdSkipClick();
    void cmdStopSeqClick();
    // Clean-up after the acquisition call's wait loop.
    void endRequest();
    // Sets the result of a request that failed (the record has been written).
    void failRequest() { req_.fail(); }

    // ---- scanner events and live preview ----------------------------------------------
    // The registered handler: the request's TScannerEvents with this window as its view.
    int handleScannerEvent(const ScannerEvent& event);
    // The live look when the host agreed to the preview.
    void showPreview();
    void showRollPrompt(int textId);
    // The request's frame bitmap, resized first when asked, on screen.
    void showFrame(bool resized);
    void showFrame();
    // The acquisition has ended: the rectangle may be dragged, the evaluation
    // runs and the operator's controls are listened to.
    void showAcquisitionEnd();
    void updateFrameRate();
    void updateContrastBar();
    void updatePalmCompletenessBar();
    void placeContrastLimits();
    void placePalmLimits();
    void showClipRect();
    void hideClipRect();
    void fitClipToSegments();
    tk::Rect imageToScreenRect(const ClipRect& r) const;
    ClipRect screenToImageRect(const tk::Rect& r) const;
    void shpClipDragOver(tk::Point pos);
    void shpClipEndDrag();

    // ---- segment slots (segmentation and manual editing complete them) ------------------
    // Each slot as the request has it after a reset: no box, marks or rating,
    // the find button and reason box as the preset allows, the expected names.
    void showSegmentSlots();
    // The request's reset of the slots, drawn (a failed manual segmentation).
    void resetSegmentSlots();
    void cancelFindModes();
    void enableFindButtons(bool enable);
    // The unavailability dialog for the object's fingers; true when the operator
    // confirmed it. Only a confirmed dialog changes the reasons.
    bool askUnavailability();
    // The host's reason for finger `index` of the next slap of `objectId`
    // (arguments already checked).
    int32_t presetFingerReason(int objectId, int index, int32_t reason);
    // The operator chose a reason in slot i's reason box.
    void cmbReasonClick(int i);
    // No used slot has its find button up without a reason.
    bool allAbsentFingersHaveReasons() const { return req_.absentFingersHaveReasons(); }
    void finishSegmentBoxes();
    void storeReferenceMinutiae();
    bool segmentSlap(bool manual);
    // One call of the segmentation library on the request's image and work buffer.
    SegmentationCall segmentationCall(uint32_t options, SegmentRecord* records, int recordCount, int segmentWidth,
                                      int segmentHeight);
    // The session's pattern limits and the marks the request's options ask for.
    PatternRules patternRules() const;
    void takePatternFindings(const PatternFindings& findings);
    bool device1000() const;
    bool segmentSingleImage();
    // The box checks of a slap, shown; true when they passed.
    bool checkBoxesInsideImage();
    bool checkBoxesOverlap();
    SlapBoxes slapBoxes() const;
    void showBoxCheck(const BoxCheck& check);
    // The segmentation library's failure in an error box (statuses 1, 2, 3).
    void reportSegmenterError(int status);
    // Each slot's find button, marks and expected point after a segmentation.
    void updateFindButtons();
    // A finger's name in the library's coding (finger 1..5, hand 1 left, 2 right).
    std::u16string segmentName(int finger, int hand) const;
    bool sequenceCheck();

    // ---- segment editing (bodies in SegmentEditing.cpp) -----------------------------------
    void cmdFindSegmClick(int i);
    void imgImageMouseDown(tk::MouseButton button, tk::Point p);
    void shpClipMouseDown(tk::MouseButton button, tk::Point p);
    void imgImageContextPopup(tk::Point p);
    void shpClipContextPopup(tk::Point p);
    void OnSegmMenuSelected(int slot);
    // A context request on a finger label (or its shadow or box): consumed while
    // editing is disabled.
    void lblFindSegm1ContextPopup(int slot, bool& handled);
    void popRemoveSegmMenuPopup();
    void mnuRemoveClick();
    void mnuZoomClick();
    // The operator released a box after moving or resizing it.
    void boxEditorEndEdit(tk::Element& box);
    void enterFindMode(int i);
    void leaveFindMode(int i);
    // x, y on the image panel.
    void placeFinger(int i, int x, int y);
    void rebuildSegmentMenu();
    void resegmentWithPositions();
    // Index of the first found record of that finger and hand, else -1.
    int findSegmentRecord(int finger, int hand) const;
    // The expected fingers of the slots whose find button is down, in slot order.
    std::vector<ExpectedFinger> manualPositions(int count) const;
    void clearQualityLabel(tk::Label& label);
    // The centre of an element on the image panel, in image pixels.
    tk::Point controlCenterToImage(const tk::Element& control) const;
    // Segments can be edited while the first find button is enabled.
    bool editingEnabled() const;
    // The last context click on the image, on the image panel.
    int contextClickX = 0, contextClickY = 0;
    // The slot whose finger label opened popRemoveSegmMenu (-1: none).
    int removeMenuSlot = -1;
    // The composite's contrast on the bar; the artefact area, nothing when the
    // scanner could not report it.
    std::optional<uint32_t> showCompositeReport();
    // The area with the request's artefact band, and on the panel.
    void showArtefactArea(uint32_t area);
    void drawArtefactMarker();
    // The overlay's check box checked again, the overlay shown when drawn.
    void showArtefactMarker();
    void chkShowHideMarkerClick();
    void placeSegmentBoxes();
    void placeSegmentPanels();
    void prepareSegmentNames();
    // Segment slots the object uses: 2, 4, or 0 for single objects.
    int slotsInUse() const { return req_.slotsInUse(); }
    // The elements of one slot, 0..3.
    const SegmentSlot& segmentSlot(int i) const { return segmentSlots[static_cast<std::size_t>(i)]; }

    // ---- evaluation (bodies in evaluation/) ----------------------------------------------
    void runEvaluation();
    // What the evaluation stage reads of this request.
    CaptureFacts captureFacts();
    void refreshDiagnostics();
    int32_t computeNfiq(const uint8_t* image, uint32_t width, uint32_t height);
    // Show the value with its band in the label and return the band.
    Band showNfiqBand(int32_t nfiq, tk::Label& label, int objectId);
    Band showScoreBand(int32_t score, tk::Label& label, int objectId);

    // ---- external controls and signals (bodies in Controls.cpp / Signals.cpp) -------------
    void startPedalListening(int32_t mode);
    void ListenerTimerTimer();
    bool pollPedal();
    bool pollPanelButtons();
    uint32_t fingerMaskOf(int objectId) const;
    int32_t fingerOfSegment(int objectId, int index) const;
    void setObjectFingerLeds(bool ok);
    void allFingerLedsOff();
    void setSegmentFingerLeds();
    void showSegmentStatusOnLcd();
    void lcdScreen(int32_t screen, int32_t detail = 0);
    void soundStop();
    void soundRollStart();
    void soundDiagnostic();
    void soundErrorMessage();
    void soundRepeat();

private:
    class EvaluationSteps;
    class CommandView;
    class StartView;
    class EventView;
    // Loads the layout before the element references below are bound to it.
    bool layoutLoaded_;

    // The request this window renders, and the scanner's equipment it drives.
    TAcquisitionRequest req_;
    TEquipment equipment_;
    std::unique_ptr<CommandView> commandView_;
    TCommands commands_;
    std::unique_ptr<StartView> startView_;
    TStartSequence start_;
    std::unique_ptr<EventView> eventView_;
    TScannerEvents events_;
    tk::Point clipDragOrigin;
    // The roll prompt (acquisition IDS_75 or IDS_76) the message line shows; 0 for any other text.
    int rollPromptShown_ = 0;
    std::array<std::unique_ptr<TSeqItem>, kObjectItemCount> objectItems;
    std::array<SegmentSlot, 4> segmentSlots;

public:
    // Image pixels per screen pixel of the image on screen.
    double displayScale = 1.0;
    // The person shown in the window, from the session start.
    std::u16string personId;

    // ---- diagnostics list -----------------------------------------------------------------
    void lstDiagClick();
    void lstDiagDblClick();
    void cmdHelpDiagnosticClick();
    // external controls: connects lstDiag, cmdHelpDiagnostic and ListenerTimer to
    // their handlers; called once when the window is created.
    void bindEvaluationHandlers();
    // The session this window belongs to.
    TRequestSession& session;
    TSessionSettings& settings;
    ScannerPort& scanner();

    // The pictures of the reason items, shared by every reason box.
    ReasonIcons ilUnavailability;
    // Pictures of imgItemPicture by object ID (0: no object yet), decoded at first use.
    std::array<std::shared_ptr<tk::Bitmap>, kObjectItemCount> itemPictures;
    const std::shared_ptr<tk::Bitmap>& itemPicture(int id);

private:
    // Elements are found by name once; tests reach them by name through the form.
    tk::Panel& panTop;
    tk::ImageButton& cmdStop;
    tk::ImageButton& cmdNext;
    tk::ImageButton& cmdRepeat;
    tk::ImageButton& cmdSkip;
    tk::ImageButton& cmdStopSeq;
    tk::GroupBox& grpMessage;
    tk::Label& lblMessage;
    tk::Panel& panButtons;
    tk::GroupBox& grpPersonID;
    tk::Label& lblPersonID;
    tk::GroupBox& grpScannedObject;
    tk::Label& lblItem;
    tk::Image& imgItemPicture;
    tk::GroupBox& grpScanningInfo;
    tk::Panel& panContrast;
    tk::ProgressBar& pbContrast;
    tk::Shape& shpLimit1;
    tk::Shape& shpLimit2;
    tk::Label& lblLimit1;
    tk::Label& lblLimit2;
    tk::Shape& shp0;
    tk::Shape& shp100;
    tk::Panel& panPalmCompleteness;
    tk::ProgressBar& pbPalmCompleteness;
    tk::Shape& shpPalmCompletenessTh1;
    tk::Shape& shpPalmCompletenessTh2;
    tk::Label& lblPalmCompletenessTh1;
    tk::Label& lblPalmCompletenessTh2;
    tk::Shape& shpCompl0;
    tk::Shape& shpCompl100;
    tk::ImageButton& cmdAdvancedView;
    tk::Label& lblFrameRateLabel;
    tk::Label& lblFrameRate;
    tk::Panel& panBottom;
    tk::GroupBox& grpDiag;
    tk::ListBox& lstDiag;
    tk::Button& cmdHelpDiagnostic;
    tk::Panel& panCenter;
    tk::Panel& panEvaluation;
    tk::GroupBox& grpSegmentation;
    tk::Panel& panSegm12;
    tk::Panel& panSegm34;
    tk::GroupBox& grpEvaluation;
    tk::Panel& panIAFISQuality;
    tk::Label& lblIAFISQuality;
    tk::Panel& panQualityScheme;
    tk::Shape& shpIAFISQualityGood;
    tk::Label& lblIAFISQualityGoodSign;
    tk::Label& lblIAFISQualityGood;
    tk::Shape& shpIAFISQualityMedium;
    tk::Label& lblIAFISQualityMediumSign;
    tk::Label& lblIAFISQualityMedium;
    tk::Shape& shpIAFISQualityBad;
    tk::Label& lblIAFISQualityBadSign;
    tk::Label& lblIAFISQualityBad;
    tk::Panel& panCompositeImageInfo;
    tk::Label& lblArtefactSize;
    tk::Panel& panArtefactsScheme;
    tk::Shape& shpArtefactSizeGood;
    tk::Label& lblArtefactSizeGoodSign;
    tk::Label& lblArtefactSizeGood;
    tk::Shape& shpArtefactSizeMedium;
    tk::Label& lblArtefactSizeMediumSign;
    tk::Label& lblArtefactSizeMedium;
    tk::Shape& shpArtefactSizeBad;
    tk::Label& lblArtefactSizeBadSign;
    tk::Label& lblArtefactSizeBad;
    tk::Panel& panArtefactsArea;
    tk::CheckBox& chkShowHideMarker;
    tk::Panel& panImageContainer;
    tk::Panel& panImageSpace;
    tk::Panel& panImage;
    tk::Image& imgImage;
    tk::Image& imgMarker;
    tk::Label& lblStartMessage;
    tk::Shape& shpClip;
    tk::PopupMenu& popSegmMenu;
    tk::PopupMenu& popRemoveSegmMenu;
    tk::MenuItem& mnuRemove;
    tk::MenuItem& mnuZoom;
    tk::Timer& ListenerTimer;
    tk::BoxEditor* boxEditor = nullptr;

    void findSegmentSlotElements();
    void bindSegmentEditing();
    // A find button's state and hint, and the request's mark of it.
    void setFindButton(int i, bool down);
    // The find button as the request's slot has it: down while placed.
    void showFindButton(int i);
    // The clipping frame and the image's cursor once no slot waits.
    void showFindModeLeft();
    // Hides the finger's label, shadow and box and takes the box from the editor.
    void hideSegmentMarks(int i);
    void buildGlyphs();
    std::array<bool, kObjectItemCount> picturesLoaded_{};
    void bindHandlers();
    void applyCompactLayout();
    void pump();
    // Error report of a scanner operation, then the request fails.
    void scannerFailed(const char* operation, int status);
    // Deferred calls and scanner events check it, so that none reaches a
    // destroyed window.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<texts::WindowRegistration> textsRegistration_;
};

}  // namespace qorv

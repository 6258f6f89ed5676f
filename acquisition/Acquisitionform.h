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
#include "acquisition/LayoutRules.h"
#include "platform/ports/SegmenterPort.h"
#include "platform/toolkit/BoxEditor.h"
#include "platform/toolkit/Elements.h"
#include "platform/toolkit/Form.h"
#include "texts/Translation.h"

namespace qorv {

class TDataModuleMain;
struct TSessionSettings;
class ScannerPort;

// One caption of the object list, indexed by object ID.
struct TSeqItem {
    std::u16string text;
};

// The window's display of one finger of a slap.
struct SegmentSlot {
    std::shared_ptr<tk::Bitmap> bitmap;
    // Segment box in image pixels (left, top, right, bottom).
    ClipRect box;
    int32_t presetReason = -1;  // set by the host for the next request
    int32_t reason = -1;        // chosen in the request; -1 available
    int32_t nfiq = 254;
    int32_t score = 254;
    bool findPending = false;
    // Elements of the slot (found once at creation).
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
    using AfterStartCallback = std::function<uint8_t(int32_t)>;

    TfrmAcquisition(TDataModuleMain& dm, TSessionSettings& settings, std::u16string personId, int sessionOptions,
                    bool singleMode);
    ~TfrmAcquisition() override;

    // ---- creation and session ----------------------------------------------------
    // Once, by the session start. False after it reported code 1 "Not enough
    // memory" or a scanner error; the window is then closed without questions.
    bool initWindow();
    // Outer bounds of the window on the screen (the session's window geometry).
    tk::Rect geometry() const { return bounds(); }
    void setGeometry(tk::Rect r) { setBounds(r); }
    // Lets the next close go through without operator questions (session stop).
    void markClosing() { sessionClosing = true; }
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
    void computeSegmentImageSize();
    void layoutImageArea();
    void startAcquisition();
    void showMessage(const std::u16string& text, int kind);
    void cmdStopClick();
    void cmdNextClick();
    void cmdRepeatClick();
    void cmdSkipClick();
    void cmdStopSeqClick();
    // Clean-up after the acquisition call's wait loop.
    void endRequest();
    // Sets the result of a request that failed (the record has been written).
    void failRequest() { acquisitionResult = 1; }

    // ---- scanner events and live preview ----------------------------------------------
    int handleScannerEvent(int32_t kind, int32_t errorCode, uint32_t frameFlags, const uint8_t* frameData,
                           int32_t frameWidthArg, int32_t frameHeightArg, double currentRate, double nominalRate,
                           uint32_t diagnostics);
    int onPreviewStarted();
    int onFrame(uint32_t frameFlags, const uint8_t* data, int32_t width, int32_t height, double currentRate,
                double nominalRate, uint32_t diagnostics, bool isFinal);
    int onAcquisitionStarted();
    void onAcquisitionEnded(bool rollCompletedFlag);
    void showFrame();
    void updateFrameRate();
    void updateContrastBar(int value);
    void updatePalmCompletenessBar(int value);
    void placeContrastLimits();
    void placePalmLimits();
    void setClipOrigin(int x, int y);
    void showClipRect();
    void hideClipRect();
    void fitClipToSegments();
    tk::Rect imageToScreenRect(const ClipRect& r) const;
    ClipRect screenToImageRect(const tk::Rect& r) const;
    void shpClipDragOver(tk::Point pos);
    void shpClipEndDrag();

    // ---- segment slots (segmentation and manual editing complete them) ------------------
    void resetSegmentSlots();
    void cancelFindModes();
    void enableFindButtons(bool enable);
    bool allAbsentFingersHaveReasons();
    bool askUnavailability();
    void finishSegmentBoxes();
    void storeReferenceMinutiae();
    bool segmentSlap(bool manual);
    bool segmentSingleImage();
    bool checkBoxesInsideImage();
    bool checkBoxesOverlap();
    bool sequenceCheck();
    void showCompositeReport();
    void showArtefactArea(uint32_t area);
    void drawArtefactMarker();
    void chkShowHideMarkerClick();
    void placeSegmentBoxes();
    void placeSegmentPanels();
    void prepareSegmentNames();
    // Segment slots the object uses: 2, 4, or 0 for single objects.
    int slotsInUse() const;

    // ---- evaluation (bodies in evaluation/) ----------------------------------------------
    void runEvaluation();
    void refreshDiagnostics();
    int32_t computeNfiq(const uint8_t* image, uint32_t width, uint32_t height);
    void showNfiqBand(int32_t nfiq, tk::Label& label, int objectId);
    void showScoreBand(int32_t score, tk::Label& label, int objectId);
    bool autoAcceptAllowed();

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
    // Loads the layout before the element references below are bound to it.
    bool layoutLoaded_;

public:
    // ---- request state ---------------------------------------------------------------------
    int32_t acquisitionResult = -1;
    bool scannerBusy = false;
    bool previewActive = false;
    bool reviewRequired = false;
    int32_t currentObjectId = 0;
    uint32_t acquisitionOptions = 0;
    uint32_t sessionOptions = 0;
    bool singleAcquisition = false;
    bool sessionClosing = false;
    AfterStartCallback afterStartCallback;
    int32_t callbackUserData = 0;
    std::shared_ptr<tk::Bitmap> resultBitmap;
    std::shared_ptr<tk::Bitmap> frameBitmap;
    tk::Bitmap::Palette greyPalette{};
    ClipRect clipRect;
    tk::Point clipDragOrigin;
    bool hasPedal = false, hasLcdPanel = false, hasFingerLeds = false, hasScannerSound = false;

    // ---- object and frame ------------------------------------------------------------------
    uint32_t scanWidth = 0, scanHeight = 0;
    uint32_t previewWidth = 0, previewHeight = 0;
    double scanAspect = 1.0;
    double previewScale = 1.0;
    double displayScale = 1.0;
    uint32_t frameWidth = 0, frameHeight = 0;
    uint32_t clipWidth = 0, clipHeight = 0;
    int32_t contrastThreshold1 = 0, contrastThreshold2 = 0;
    int32_t qualityThreshold1 = 0, qualityThreshold2 = 0;
    int32_t segmentMaxWidth = 0, segmentMaxHeight = 0;
    const uint8_t* frameData = nullptr;
    double currentFrameRate = 0, nominalFrameRate = 0;
    uint32_t diagnosticFlags = 0;
    int32_t palmCompleteness = 0;
    bool palmCompletenessShown = false;
    bool rollCompleted = false;
    uint32_t supportedScanOptions = 0;
    std::vector<uint8_t> segmenterWorkBuffer;
    std::array<std::unique_ptr<TSeqItem>, kObjectItemCount> objectItems;
    std::u16string personId;

    // ---- results read by the getters --------------------------------------------------------
    int32_t imageNfiq = 254;
    int32_t imageScore = 254;
    int32_t itemReason = -1;
    const uint8_t* artefactMap = nullptr;
    uint32_t artefactArea = 0;
    uint32_t segmentationVerdict = 0;
    int32_t segmentsFound = 0;
    int32_t segmentsExpected = 0;
    bool invalidPatternFound = false, incompletePatternFound = false, inclinationFound = false;
    std::array<SegmentRecord, 4> segmentRecords{};
    std::array<std::vector<uint8_t>, 4> segmentImages;
    std::array<ExpectedFinger, 4> expectedFingers{};
    std::array<SegmentSlot, 4> segmentSlots;

    // ---- pedal state -------------------------------------------------------------------------
    PedalState pedal;

    // ---- elements ------------------------------------------------------------------------------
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

    // ---- members added by developer "evaluation" (keep this block) --------------------------
    // evaluation: the diagnostics list's handlers (wired by bindEvaluationHandlers)
    void lstDiagClick();
    void lstDiagDblClick();
    void cmdHelpDiagnosticClick();
    // external controls: connects lstDiag, cmdHelpDiagnostic and ListenerTimer to
    // their handlers; called once when the window is created.
    void bindEvaluationHandlers();
    // Counts pipeline runs, so that an automatic acceptance still waiting when a
    // later run (a Repeat) has begun does not accept the newer image.
    uint32_t evaluationRuns = 0;
    // ---- end of the evaluation block ----------------------------------------------------------

    // The session this window belongs to.
    TDataModuleMain& dm;
    TSessionSettings& settings;
    ScannerPort& scanner();

    // Pictures of imgItemPicture by object ID (0: no object yet).
    std::array<std::shared_ptr<tk::Bitmap>, kObjectItemCount> itemPictures;

private:
    void findSegmentSlotElements();
    void buildGlyphs();
    void loadItemPictures();
    void bindHandlers();
    void applyCompactLayout();
    void pump();
    // Error report of a scanner operation, then the request fails.
    void scannerFailed(const char* operation, int status);
    // Asks the scanner for its scan options and describes the object for the
    // option rules; false after reporting a failed query.
    bool readScanOptions(int objectId, ScanOptionInput& so);
    // Deferred calls and scanner events check it, so that none reaches a
    // destroyed window.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<texts::WindowRegistration> textsRegistration_;
};

}  // namespace qorv

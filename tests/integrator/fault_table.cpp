// The fault table: every scanner operation the simulator can fail, failed once,
// through the C API of the real library. A failure ends the session start or the
// acquisition with result 1 naming the operation where it is checked, is
// ignored where it is not, or shows a box that waits for the operator, which
// this host answers. In every case the next acquisition and the next session
// succeed.
//
// The host is a Qt host: its timer plays the operator, pressing Accept as soon
// as it is enabled and answering any message box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "qorvapi.h"
#include "qorvgui.h"

namespace {

enum class Where { Start, Acquisition, Ignored, Box };

struct Fault {
    const char* name;
    const char* operation;
    int calls;     // calls that succeed before the one that fails
    int objectId;  // the object acquired
    Where where;
    int options = 0;  // acquisition options that make the library call the operation
};

// The host's operator: accepts, and answers boxes with their default button.
class Operator {
public:
    Operator() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    std::vector<std::string> boxes;

private:
    void tick() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back(box->text().toStdString());
            if (QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0)) b->click();
            return;
        }
        for (QWidget* w : QApplication::allWidgets()) {
            if (w->objectName() != QStringLiteral("cmdNext")) continue;
            auto* b = qobject_cast<QPushButton*>(w);
            if (!b || !b->isVisible() || !b->isEnabled()) {
                offeredTicks_ = 0;
                continue;
            }
            // An operator takes a moment: the pedal and panel are polled meanwhile.
            if (++offeredTicks_ >= 10) {
                offeredTicks_ = 0;
                b->click();
            }
        }
    }
    QTimer timer_;
    int offeredTicks_ = 0;
};

std::string lastError() { return QORVGUI_GetLastError(); }

// How often the simulator was asked for an operation since the scenario load.
int callsOf(const std::string& op) {
    const auto state = nlohmann::json::parse(QorvSim_StateJson());
    const auto& calls = state.at("calls");
    return calls.contains(op) ? calls.at(op).get<int>() : 0;
}

bool namesOperation(const std::string& text, const std::string& op) {
    const std::string tail = " (" + op + ")";
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int32_t acquire(int objectId, int options) {
    int32_t w = 0, h = 0;
    if (QORVGUI_GetImageSize(objectId, &w, &h) != 0) return -1;
    std::vector<uint8_t> image(size_t(w) * size_t(h));
    return QORVGUI_AcquireImage(objectId, options, image.data(), nullptr, 0);
}

class FaultTable : public ::testing::TestWithParam<Fault> {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "fault_table";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
};

TEST_P(FaultTable, FailedOnceEndsWhereCheckedAndTheNextWorks) {
    const Fault& f = GetParam();
    const std::string scenario = std::string(R"({ "timeScale": 0.05, "failures": [ { "operation": ")") + f.operation +
                                 R"(", "status": 5, "when": "once", "calls": )" + std::to_string(f.calls) + " } ] }";
    ASSERT_EQ(QorvSim_LoadScenario(scenario.c_str()), 0) << QorvSim_LastScenarioError();
    Operator op;

    const int32_t start = QORVGUI_StartAcquisitionSession(0, 1, "Fault table", 0);
    if (f.where == Where::Start) {
        EXPECT_EQ(start, 1);
        EXPECT_TRUE(namesOperation(lastError(), f.operation)) << lastError();
        ASSERT_EQ(QORVGUI_StartAcquisitionSession(0, 1, "Fault table", 0), 0) << lastError();
    } else {
        ASSERT_EQ(start, 0) << lastError();
    }

    const int32_t first = acquire(f.objectId, f.options);
    switch (f.where) {
    case Where::Acquisition:
        EXPECT_EQ(first, 1);
        EXPECT_TRUE(namesOperation(lastError(), f.operation)) << lastError();
        EXPECT_TRUE(op.boxes.empty());
        break;
    case Where::Box:
        EXPECT_EQ(first, 0) << lastError();
        EXPECT_FALSE(op.boxes.empty()) << "no box waited for the operator";
        break;
    case Where::Start:
    case Where::Ignored:
        EXPECT_EQ(first, 0) << lastError();
        EXPECT_TRUE(op.boxes.empty());
        break;
    }
    // The failing call was made: an ignored failure was really ignored.
    EXPECT_GT(callsOf(f.operation), f.calls);
    EXPECT_EQ(acquire(f.objectId, f.options), 0) << lastError();
    EXPECT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    ASSERT_EQ(QORVGUI_StartAcquisitionSession(0, 1, "Fault table", 0), 0) << lastError();
    EXPECT_EQ(acquire(f.objectId, f.options), 0) << lastError();
    EXPECT_EQ(QORVGUI_StopAcquisitionSession(), 0);
}

// The session start reads the options, features and areas once for the image
// sizes, where only the areas are checked, then features and equipment again as
// checks; the acquisition reads the options again and checks them.
INSTANTIATE_TEST_SUITE_P(
    EveryOperation, FaultTable,
    ::testing::Values(
        Fault{"OptionsAtStart", "QORVAPI_GetSupportedScanOptions", 0, 2, Where::Ignored},
        Fault{"OptionsAtAcquisition", "QORVAPI_GetSupportedScanOptions", 1, 2, Where::Acquisition},
        Fault{"FeaturesForSizes", "QORVAPI_GetDeviceFeatures", 0, 2, Where::Ignored},
        Fault{"FeaturesCheck", "QORVAPI_GetDeviceFeatures", 1, 2, Where::Start},
        Fault{"OfferedAreas", "QORVAPI_GetAvailableScanAreas", 0, 2, Where::Start},
        Fault{"ImageSizeAtStart", "QORVAPI_GetImageSize", 0, 2, Where::Start},
        Fault{"Device", "QORVAPI_GetCurrentDevice", 0, 2, Where::Start},
        Fault{"Equipment", "QORVAPI_GetOptionalExternalEquipment", 0, 2, Where::Start},
        Fault{"Start", "QORVAPI_StartAcquisition", 0, 2, Where::Acquisition},
        Fault{"ClippingSize", "QORVAPI_SetClippingRegionSize", 0, 2, Where::Acquisition},
        Fault{"ClippingPosition", "QORVAPI_GetClippingRegionPosition", 0, 2, Where::Acquisition},
        // The last live frame is evaluated instead.
        Fault{"FinalImage", "QORVAPI_GetFinalImage", 0, 2, Where::Ignored},
        Fault{"Contrast", "QORVAPI_GetFrameContrast", 0, 2, Where::Ignored},
        Fault{"BlockAutoCapture", "QORVAPI_BlockAutoCapture", 0, 2, Where::Ignored, aoScanOption1 | aoBlockAutoCapture},
        Fault{"Pedal", "QORVAPI_CheckPedalState", 0, 2, Where::Ignored},
        Fault{"PedalWhileReviewing", "QORVAPI_CheckPedalState", 3, 2, Where::Acquisition},
        Fault{"PanelButton", "QORVAPI_VUI_LCD_GetPressedButton", 0, 2, Where::Acquisition},
        Fault{"PanelScreen", "QORVAPI_VUI_LCD_ShowScreen", 0, 2, Where::Ignored},
        Fault{"FingerLights", "QORVAPI_SetFingerLeds", 0, 23, Where::Ignored},
        Fault{"Sound", "QORVAPI_Sound", 0, 2, Where::Ignored, aoSound},
        Fault{"PalmCompleteness", "QORVAPI_GetPalmCompleteness", 0, 26, Where::Ignored},
        Fault{"PalmThreshold", "QORVAPI_SetPalmThreshold", 0, 26, Where::Ignored},
        // The composite-image query of a roll shows its error in a box.
        Fault{"CompositeImage", "QORVAPI_ROLL_GetCompositeImageInfo", 0, 12, Where::Box}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

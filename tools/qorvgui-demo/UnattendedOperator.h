#pragma once
// The demo's operator at the window. Acceptance is the simulator's business
// (its control timeline presses the panel's accept button); this one only
// steps in when the window has waited on a person too long: a live preview
// that does not capture (a half palm below its completeness, no finger on the
// platen) or an evaluation that nobody decides. It then does what a person
// would: presses Skip and answers the questions that follow, giving the
// object as unprintable. A warning or error box that holds the window up is
// read and closed.
#include <QTimer>

#include <chrono>
#include <string>
#include <vector>

class QWidget;

namespace demo {

class UnattendedOperator {
public:
    // limit: how long the window may wait on the operator, in wall time.
    // limitText: the same limit as the report names it.
    UnattendedOperator(QWidget* own, std::chrono::milliseconds limit, std::string limitText);

    // Around each acquisition call.
    void start();
    void stop();

    // Why the operator skipped the last object; empty when it did not.
    const std::string& skipReason() const { return skipReason_; }
    // What the operator did at the window during the last object.
    const std::vector<std::string>& actions() const { return actions_; }

private:
    enum class Waiting { Nothing, Preview, Decision };
    void tick();
    QWidget* acquisitionWindow() const;
    static Waiting waitingOn(QWidget* window);
    // Answers the unavailability dialog or the confirmation a skip opens, and
    // closes a warning; true when one was there.
    bool answerQuestions();

    QWidget* own_;
    std::chrono::milliseconds limit_;
    std::string limitText_;
    QTimer timer_;
    Waiting waiting_ = Waiting::Nothing;
    std::chrono::steady_clock::time_point since_;
    std::string skipReason_;
    std::vector<std::string> actions_;
};

}  // namespace demo

#include "UnattendedOperator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>

namespace demo {

namespace {
// The reason boxes list "Amputated" first, "Bandaged/unprintable" second.
constexpr int kUnprintable = 1;
}  // namespace

UnattendedOperator::UnattendedOperator(QWidget* own, std::chrono::milliseconds limit, std::string limitText)
    : own_(own), limit_(limit), limitText_(std::move(limitText)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void UnattendedOperator::start() {
    waiting_ = Waiting::Nothing;
    skipReason_.clear();
    actions_.clear();
    since_ = std::chrono::steady_clock::now();
    timer_.start(50);
}

void UnattendedOperator::stop() { timer_.stop(); }

QWidget* UnattendedOperator::acquisitionWindow() const {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != own_ && w->isVisible() && w->findChild<QAbstractButton*>("cmdSkip")) return w;
    }
    return nullptr;
}

// Stop is on from the start until the acquisition ends; Repeat comes on with
// the evaluation. Anything else (accepting, repeating, a box) is on its way.
UnattendedOperator::Waiting UnattendedOperator::waitingOn(QWidget* window) {
    auto* stop = window->findChild<QWidget*>("cmdStop");
    auto* repeat = window->findChild<QWidget*>("cmdRepeat");
    if (!stop || !repeat) return Waiting::Nothing;
    if (stop->isEnabled() && !repeat->isEnabled()) return Waiting::Preview;
    if (!stop->isEnabled() && repeat->isEnabled()) return Waiting::Decision;
    return Waiting::Nothing;
}

bool UnattendedOperator::answerQuestions() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // The skip's question gets its Yes; a warning or an error is read
            // and closed, as the only way on.
            QAbstractButton* yes = nullptr;
            QAbstractButton* close = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                const auto role = box->buttonRole(b);
                if (role == QMessageBox::YesRole) yes = b;
                else if (!close && (role == QMessageBox::AcceptRole || box->buttons().size() == 1)) close = b;
            }
            // A question this operator did not bring up is someone else's.
            if (yes && skipReason_.empty()) continue;
            if (QAbstractButton* b = yes ? yes : close) {
                actions_.push_back((yes ? "answered Yes to \"" : "closed the box \"") + box->text().toStdString() +
                                   "\"");
                b->click();
                return true;
            }
            continue;
        }
        auto* ok = w->findChild<QAbstractButton*>("cmdOk");
        if (!ok || !w->findChild<QComboBox*>("cmbReason0") || skipReason_.empty()) continue;
        for (int k = 0; k < 4; ++k) {
            auto* reason = w->findChild<QComboBox*>(QString("cmbReason%1").arg(k));
            if (!reason || !reason->isVisible() || reason->currentIndex() >= 0 || reason->count() == 0) continue;
            const int item = std::min(kUnprintable, reason->count() - 1);
            reason->setCurrentIndex(item);
            emit reason->activated(item);  // as a choice with the mouse
        }
        if (ok->isEnabled()) {
            actions_.push_back("gave the reason \"" + w->findChild<QComboBox*>("cmbReason0")->currentText().toStdString() +
                               "\" in the unavailability dialog");
            ok->click();
        }
        return true;
    }
    return false;
}

void UnattendedOperator::tick() {
    if (answerQuestions()) return;
    QWidget* window = acquisitionWindow();
    const Waiting now = window ? waitingOn(window) : Waiting::Nothing;
    const auto t = std::chrono::steady_clock::now();
    if (now != waiting_) {
        waiting_ = now;
        since_ = t;
        return;
    }
    if (now == Waiting::Nothing || t - since_ < limit_) return;
    // Still waiting a tick after a skip: the skip has not been taken (or it
    // has decided and the scanner is ending); pressing again is harmless.
    if (skipReason_.empty()) {
        skipReason_ = now == Waiting::Preview ? "the live preview did not capture within " + limitText_
                                              : "nobody decided within " + limitText_ + " of the evaluation";
        actions_.push_back("pressed Skip: " + skipReason_);
    }
    // From the event loop, not from this tick: the skip opens a modal question
    // that the next ticks answer.
    auto* skip = window->findChild<QAbstractButton*>("cmdSkip");
    QTimer::singleShot(0, skip, &QAbstractButton::click);
}

}  // namespace demo

// The diagnostics list of the acquisition window: one line per listed bit of the
// last frame's diagnostic word, coloured by severity, explained on request.
#include <algorithm>

#include "windows/Acquisitionform.h"
#include "evaluation/DiagnosticRules.h"
#include "texts/MessageBox.h"
#include "texts/Translation.h"

namespace qorv {

void TfrmAcquisition::refreshDiagnostics() {
    const auto listing = listDiagnostics(req_.diagnosticFlags);
    // Every frame carries a diagnostic word; the list is rebuilt only when its
    // lines change (the texts of the same bits are the same within a request).
    const auto& shown = lstDiag.lines();
    const bool same = std::equal(shown.begin(), shown.end(), listing.lines.begin(), listing.lines.end(),
                                 [](const tk::ListBox::Line& l, const DiagnosticLine& d) {
                                     return l.object == static_cast<std::intptr_t>(d.bit);
                                 });
    if (!same) {
        lstDiag.clear();
        for (const auto& line : listing.lines)
            // The severity beside the list's colour: a cross for severe, an
            // exclamation mark for a warning.
            lstDiag.addLine(texts::acq(line.listTextId), static_cast<std::intptr_t>(line.bit),
                            line.severity == DiagSeverity::Severe ? tk::Cue::Cross : tk::Cue::Exclamation);
    }
    req_.diagnosticsListed = listing.colour != DiagListColour::Neutral;
    switch (listing.colour) {
    case DiagListColour::Neutral: lstDiag.setColor(tk::colors::window); break;
    case DiagListColour::Yellow: lstDiag.setColor(tk::colors::yellow); break;
    case DiagListColour::Red: lstDiag.setColor(tk::colors::red); break;
    }
}

void TfrmAcquisition::lstDiagClick() { cmdHelpDiagnostic.setEnabled(true); }

void TfrmAcquisition::lstDiagDblClick() {
    // The help box is modal and pumps; not while frames still arrive.
    if (req_.scannerBusy) return;
    const int index = lstDiag.itemIndex();
    if (index < 0 || index >= lstDiag.count()) return;
    const auto bit = static_cast<uint32_t>(lstDiag.lines()[static_cast<std::size_t>(index)].object);
    const int help = diagnosticHelpTextId(bit);
    texts::showMessageBox(help != 0 ? texts::acq(help) : std::u16string(), tk::MsgKind::Information,
                          {tk::MsgButton::OK});
}

void TfrmAcquisition::cmdHelpDiagnosticClick() { lstDiagDblClick(); }

}  // namespace qorv

/*
 * Shows a message box whose title and button labels are looked up by fixed caption keys.
 * showMessageBox turns the kind and each button into a key, fetches the caption for it, and passes
 * the unchanged text on to the toolkit platform.
 */
#include "texts/MessageBox.h"

#include "texts/Translation.h"

namespace qorv::texts {

std::string_view dialogCaptionKey(tk::MsgKind kind) {
    switch (kind) {
        case tk::MsgKind::Warning: return "Warning";
        case tk::MsgKind::Error: return "Error";
        case tk::MsgKind::Information: return "Information";
        case tk::MsgKind::Confirmation: return "Confirm";
    }
    // Reached only by a value outside the cases above; the box still gets a title key.
    return "Information";
}

std::string_view dialogCaptionKey(tk::MsgButton button) {
    switch (button) {
        case tk::MsgButton::Yes: return "Yes";
        case tk::MsgButton::No: return "No";
        case tk::MsgButton::OK: return "OK";
        case tk::MsgButton::Cancel: return "Cancel";
        case tk::MsgButton::Abort: return "Abort";
        case tk::MsgButton::Retry: return "Retry";
        case tk::MsgButton::Ignore: return "Ignore";
        case tk::MsgButton::All: return "All";
        case tk::MsgButton::NoToAll: return "No To All";
        case tk::MsgButton::YesToAll: return "Yes To All";
        case tk::MsgButton::Help: return "Help";
    }
    return "OK";
}

tk::MsgButton showMessageBox(const std::u16string& text, tk::MsgKind kind,
                             const std::vector<tk::MsgButton>& buttons) {
    std::vector<tk::MsgButtonLabel> labels;
    labels.reserve(buttons.size());
    // Keeps the order of `buttons` and pairs each value with its caption, fetched anew for each
    // box.
    for (tk::MsgButton b : buttons) labels.push_back({b, dialogCaption(dialogCaptionKey(b))});
    return tk::platform().messageBox(kind, dialogCaption(dialogCaptionKey(kind)), text, labels);
}

}  // namespace qorv::texts

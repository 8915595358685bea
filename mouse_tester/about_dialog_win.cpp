/*
 * Sets the two texts of the About box at construction; DoDataExchange ties each one to its
 * control.
 */
#include "about_dialog_win.h"

#include "trackmere_resource.h"

namespace mouse_tester {

AboutDialog::AboutDialog()
    : Dialog(IDD_ABOUTBOX), versionText("Trackmere V0.1"), noticeText("Copyright (C) Lumivex") {}

void AboutDialog::DoDataExchange(dialogkit::DataExchange& dx) {
    dx.Text(IDC_ABOUT_VERSION, versionText);
    dx.Text(IDC_ABOUT_NOTICE, noticeText);
}

}  // namespace mouse_tester

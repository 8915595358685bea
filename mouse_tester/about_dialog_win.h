// The About box of Trackmere (dialog 100), opened from the system menu.
#pragma once

#include <string>

#include "data_exchange.h"
#include "dialog.h"

namespace mouse_tester {

class AboutDialog : public dialogkit::Dialog {
public:
    AboutDialog();

protected:
    void DoDataExchange(dialogkit::DataExchange& dx) override;

private:
    std::string versionText;
    std::string noticeText;
};

}  // namespace mouse_tester

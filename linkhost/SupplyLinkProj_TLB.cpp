#include "linkhost/SupplyLinkProj_TLB.h"

#include "core/LinkLibrary.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <iostream>

namespace ln::linkhost {
namespace {

void ShowControlMessage(const std::string& text) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                        QString::fromStdString(text), QMessageBox::Ok);
        box.exec();
    } else {
        std::cerr << text << std::endl;
    }
}

} // namespace

void TSupplyLinkX::SetLibrarySearchPath(std::vector<std::string> candidates) {
    core::SetLinkLibrarySearchPath(std::move(candidates));
}

std::vector<std::string> TSupplyLinkX::LibraryCandidates() {
    return core::LinkLibraryCandidates();
}

std::string TSupplyLinkX::LoadedLibraryPath() {
    return core::LoadedLinkLibraryPath();
}

void TSupplyLinkX::RegisterLibrary() {
    core::RegisterLinkLibrary();
}

TSupplyLinkX::TSupplyLinkX(MessageHandler showMessage)
    : TSupplyLinkX(KindMessageHandler(
          [show = showMessage ? std::move(showMessage) : MessageHandler(&ShowControlMessage)](
              const std::string& text, std::int32_t) { show(text); })) {}

TSupplyLinkX::TSupplyLinkX(KindMessageHandler showMessage)
    : core::SupplyLinkClient(showMessage
                                 ? std::move(showMessage)
                                 : KindMessageHandler([](const std::string& text, std::int32_t) {
                                       ShowControlMessage(text);
                                   })) {
    if (QCoreApplication::instance()) {
        notifier_ = std::make_unique<QSocketNotifier>(EventFd(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
    }
}

TSupplyLinkX::~TSupplyLinkX() {
    notifier_.reset();
}

void TSupplyLinkX::Dispatch() {
    // A message box shown from inside the dispatch runs a nested event loop;
    // the notifier stays quiet until this dispatch is over.
    if (notifier_)
        notifier_->setEnabled(false);
    DispatchControl();
    if (notifier_)
        notifier_->setEnabled(true);
    // The control's own messages wait until here: a box shown inside the
    // dispatch would hold the control's timers and events for as long as it is
    // open, and a search restarted meanwhile could never find the supply.
    ShowHeldMessages();
}

} // namespace ln::linkhost

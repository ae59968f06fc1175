#include "gui/widgets/simulation.h"

namespace statphys {

SimulationWidget::SimulationWidget(QWidget* parent, std::function<void()> back_cb_,
                                   std::function<Lang()> get_lang_cb_)
    : QWidget(parent), back_cb(std::move(back_cb_)), get_lang_cb(std::move(get_lang_cb_)) {
    update_language(get_lang_cb());
}

void SimulationWidget::update_language(Lang) {}

}  // namespace statphys

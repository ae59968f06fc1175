// The simulation page (placeholder until the page itself is built).
#pragma once

#include <QWidget>
#include <functional>

#include "config/strings.h"

namespace statphys {

class SimulationWidget : public QWidget {
    Q_OBJECT
public:
    SimulationWidget(QWidget* parent, std::function<void()> back_cb,
                     std::function<Lang()> get_lang_cb);
    void update_language(Lang lang);

private:
    std::function<void()> back_cb;
    std::function<Lang()> get_lang_cb;
};

}  // namespace statphys

/*
 * Builds the start page in three columns, fills in its texts and flag, and shrinks it for small
 * screens. The constructor stores the callbacks, builds the widgets and then sets the texts, an
 * order the later steps rely on because they use the widgets without creating them. Clicks go out
 * through the stored callbacks, except for the exit button, which ends the event loop itself.
 * Fitting to a screen is a separate step that the owner calls, and it measures the page with the
 * texts it holds at that moment.
 */
#include "gui/widgets/main_menu.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/resources.h"
#include "gui/ui_text.h"

namespace statphys {

namespace {

// The menu buttons' style at `points` type size; 20 pt as built.
QString menu_button_style(const QString& background, double points) {
    // Only the type size follows `points`; padding, margin and corner radius stay in fixed pixels,
    // so a button shrinks less than its text does.
    return QStringLiteral(
               "background-color:%1; color:white; font-weight:600; "
               "font-size:%2pt; border-radius:6px; margin-top:10px; "
               "padding:6px 12px;")
        .arg(background)
        .arg(points);
}

QPushButton* make_menu_button(QWidget* parent, const char* background) {
    auto* button = new QPushButton(parent);
    button->setMinimumHeight(60);
    button->setMinimumWidth(250);
    // The colour is kept as a property because _apply_sizes replaces the whole style sheet and has
    // to write the same background again.
    button->setProperty("menu_background", QLatin1String(background));
    button->setStyleSheet(menu_button_style(QLatin1String(background), 20));
    return button;
}

QString flag_file(Lang lang) {
    switch (lang) {
        case Lang::EN:
            return QStringLiteral("eng.png");
        case Lang::CN:
            return QStringLiteral("china.png");
        case Lang::RU:
            break;
    }
    // Reached by RU through its break, and by a value outside the enumerators, so there is a file
    // name for each input.
    return QStringLiteral("rus.png");
}

}  // namespace

MainMenuWidget::MainMenuWidget(QWidget* parent, std::function<void()> start_cb_,
                               std::function<void()> lang_toggle_cb_,
                               std::function<Lang()> get_lang_cb_,
                               std::function<void()> authors_cb_, std::function<void()> theory_cb_)
    : QWidget(parent),
      start_cb(std::move(start_cb_)),
      lang_toggle_cb(std::move(lang_toggle_cb_)),
      get_lang_cb(std::move(get_lang_cb_)),
      authors_cb(std::move(authors_cb_)),
      theory_cb(std::move(theory_cb_)) {
    // The optional callbacks must already be stored here, since _build_ui tests them to decide
    // which buttons exist. Assigning one later adds no button.
    _build_ui();
    // Runs during construction, so get_lang_cb must not be empty: calling an empty std::function
    // throws.
    update_language(get_lang_cb());
}

QLabel* MainMenuWidget::_make_logo_label(const QPixmap& pixmap) {
    auto* label = new QLabel(this);
    // With a null pixmap the label stays empty and without a fixed size, so a missing logo
    // reserves no 180-pixel square.
    if (!pixmap.isNull()) {
        // The label, not the picture, sets the shown size: a picture that is not square is
        // stretched to the square on purpose, so both corners carry logos of equal size.
        label->setPixmap(pixmap);
        label->setFixedSize(180, 180);
        label->setScaledContents(true);
    }
    return label;
}

void MainMenuWidget::_build_ui() {
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(60, 60, 60, 60);
    auto* left = new QVBoxLayout();
    auto* centre = new QVBoxLayout();
    auto* right = new QVBoxLayout();
    root->addLayout(left, 0);
    // Only the centre column has a stretch factor, so it takes the spare width while the logo
    // columns keep to what they need.
    root->addLayout(centre, 1);
    root->addLayout(right, 0);

    QLabel* left_logo = _make_logo_label(_load_logo_pixmap(QStringLiteral("vandor_logo.png")));
    // _apply_sizes finds the two logos by these object names; no member points to them.
    left_logo->setObjectName(QStringLiteral("logo_left"));
    left->addWidget(left_logo, 0, Qt::AlignLeft | Qt::AlignVCenter);
    left->addStretch(1);
    btn_flag = new QPushButton(this);
    btn_flag->setFixedSize(44, 32);
    btn_flag->setCursor(Qt::PointingHandCursor);
    btn_flag->setStyleSheet(
        QStringLiteral("border:1px solid #ccc; border-radius:6px; background:#fff;"));
    // The click only reports the request. The texts and the flag change when update_language is
    // called.
    connect(btn_flag, &QPushButton::clicked, this, [this] { lang_toggle_cb(); });
    left->addWidget(btn_flag, 0, Qt::AlignLeft | Qt::AlignBottom);

    QPixmap right_pixmap = _load_logo_pixmap(QStringLiteral("pelmit_logo.png"));
    if (right_pixmap.isNull()) right_pixmap = _load_logo_pixmap(QStringLiteral("pelmit_logo.jpg"));
    QLabel* right_logo = _make_logo_label(right_pixmap);
    right_logo->setObjectName(QStringLiteral("logo_right"));
    right->addWidget(right_logo, 0, Qt::AlignRight | Qt::AlignTop);
    right->addStretch(1);

    centre->addStretch(1);
    lbl_title = new QLabel(this);
    lbl_title->setStyleSheet(QStringLiteral("font-size:37pt; font-weight:600;"));
    lbl_title->setAlignment(Qt::AlignCenter);
    lbl_title->setWordWrap(true);
    centre->addWidget(lbl_title);
    lbl_subtitle = new QLabel(this);
    lbl_subtitle->setStyleSheet(QStringLiteral("font-size:27pt; color:#444"));
    lbl_subtitle->setAlignment(Qt::AlignCenter);
    lbl_subtitle->setWordWrap(true);
    centre->addWidget(lbl_subtitle);

    btn_start = make_menu_button(this, "#3271a8");
    connect(btn_start, &QPushButton::clicked, this, [this] { start_cb(); });
    centre->addWidget(btn_start, 0, Qt::AlignHCenter);
    if (theory_cb) {
        btn_theory = make_menu_button(this, "#5a8d5a");
        connect(btn_theory, &QPushButton::clicked, this, [this] { theory_cb(); });
        centre->addWidget(btn_theory, 0, Qt::AlignHCenter);
    }
    if (authors_cb) {
        btn_authors = make_menu_button(this, "#a6b2bd");
        connect(btn_authors, &QPushButton::clicked, this, [this] { authors_cb(); });
        centre->addWidget(btn_authors, 0, Qt::AlignHCenter);
    }
    btn_exit = make_menu_button(this, "#f78765");
    connect(btn_exit, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
    centre->addWidget(btn_exit, 0, Qt::AlignHCenter);
    // With the stretch of 1 above the title, this puts a third of the spare height above the group
    // and two thirds below: 300 spare pixels split into 100 and 200.
    centre->addStretch(2);
}

void MainMenuWidget::_apply_sizes(double scale, int margin, int logo) {
    layout()->setContentsMargins(margin, margin, margin, margin);
    for (QLabel* l : {findChild<QLabel*>(QStringLiteral("logo_left")),
                      findChild<QLabel*>(QStringLiteral("logo_right"))}) {
        if (l && !l->pixmap().isNull()) l->setFixedSize(logo, logo);
    }
    lbl_title->setStyleSheet(QStringLiteral("font-size:%1pt; font-weight:600;").arg(37 * scale));
    lbl_subtitle->setStyleSheet(QStringLiteral("font-size:%1pt; color:#444").arg(27 * scale));
    for (QPushButton* b : {btn_start, btn_theory, btn_authors, btn_exit}) {
        // The theory and authors buttons are null when their callbacks were empty.
        if (!b) continue;
        // At scale 0.8 the minimum is 200 by 48 pixels; the caps keep it from exceeding the built
        // 250 by 60.
        b->setMinimumSize(std::min(250, qRound(250 * scale)), std::min(60, qRound(60 * scale)));
        b->setStyleSheet(menu_button_style(b->property("menu_background").toString(), 20 * scale));
    }
}

void MainMenuWidget::fit_to_screen(QSize available) {
    // Applies pending style sheet fonts first, as the measurements below depend on them.
    ensurePolished();
    // As built first; then step by step smaller until the page's height fits.
    const bool roomy = available.width() >= 1000 && available.height() >= 700;
    // Margins and logos are chosen once, before any scaling: 1280 by 680 is under the height
    // limit, so it gets the small ones even if the type stays at full size.
    const int margin = roomy ? 60 : 20;
    const int logo = roomy ? 180 : 110;
    // Each call starts again from full size, so the page can also grow back. If no step fits, the
    // last one tried, about half size, stays in place.
    for (double scale = 1.0; scale > 0.45; scale -= 0.05) {
        _apply_sizes(scale, margin, logo);
        // Recomputes the layout now, so that the sizes read below belong to this scale.
        layout()->activate();
        const int width = available.width();
        // Wrapped titles get taller as the page gets narrower, so the height is asked for at the
        // available width.
        if (layout()->hasHeightForWidth()
                ? layout()->totalHeightForWidth(width) <= available.height()
                : layout()->totalMinimumSize().height() <= available.height()) {
            if (layout()->totalMinimumSize().width() <= width) return;
        }
    }
}

void MainMenuWidget::update_language(Lang lang) {
    lbl_title->setText(ui_text(lang, "menu.title"));
    lbl_subtitle->setText(ui_text(lang, "menu.subtitle"));
    btn_start->setText(ui_text(lang, "menu.start"));
    btn_exit->setText(ui_text(lang, "menu.exit"));

    // The flag of the current language; a missing file leaves the flag that is shown.
    const QIcon icon = _load_img_icon(flag_file(lang), QSize(32, 22));
    if (!icon.isNull()) {
        btn_flag->setIcon(icon);
        btn_flag->setIconSize(QSize(28, 20));
    }

    if (btn_authors) btn_authors->setText(ui_text_or(lang, "menu.authors", "Об авторах"));
    if (btn_theory) btn_theory->setText(ui_text_or(lang, "menu.theory", "Теория"));
}

QPixmap MainMenuWidget::_load_logo_pixmap(const QString& file_name, QSize box) const {
    return prepare_picture(image_path(file_name), box, true).pixmap;
}

QIcon MainMenuWidget::_load_img_icon(const QString& file_name, QSize box) const {
    const QPixmap pixmap = prepare_picture(image_path(file_name), box, false).pixmap;
    // The null icon tells update_language to keep the present flag.
    if (pixmap.isNull()) return {};
    return QIcon(pixmap);
}

}  // namespace statphys

/*
 * Lays out two name-and-photograph cards with a title, a closing line and a back button, and keeps
 * the texts apart from the layout. Construction creates the widgets without text, then
 * update_language fills them in the language the callback reports. The pictures are decoded once,
 * during construction; fit_to_screen later resizes only the labels that show them, finding these
 * by object name.
 */
#include "gui/widgets/authors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "gui/resources.h"
#include "gui/ui_text.h"

namespace statphys {

AuthorsWidget::AuthorsWidget(QWidget* parent, std::function<void()> back_cb_,
                             std::function<Lang()> get_lang_cb_)
    : QWidget(parent), back_cb(std::move(back_cb_)), get_lang_cb(std::move(get_lang_cb_)) {
    // The order matters: update_language writes through the label pointers that _build_ui assigns.
    // get_lang_cb is called here, so it must hold a working function before the page exists.
    _build_ui();
    update_language(get_lang_cb());
}

QLabel* AuthorsWidget::_add_card(QHBoxLayout* row, int index, const QString& jpg,
                                 const QString& png) {
    auto* card = new QVBoxLayout();
    card->setSpacing(6);
    card->setContentsMargins(2, 0, 2, 0);
    card->addSpacing(80);

    auto* name = new QLabel(this);
    name->setStyleSheet(QStringLiteral("font-size:25pt; font-weight:600;"));
    name->setAlignment(Qt::AlignCenter);
    // Two long captions side by side on a narrow screen break into lines, not into each other.
    name->setWordWrap(true);
    card->addWidget(name);

    QPixmap photo = _load_sticker(jpg);
    // The PNG is tried only when the JPEG gives no pixmap, so a failed JPEG still leaves its line
    // on standard output. If both fail, the card keeps just the name.
    if (photo.isNull()) photo = _load_sticker(png);
    if (!photo.isNull()) {
        // Shown at one fixed size whatever the picture's proportions, so both cards match.
        auto* photo_label = new QLabel(this);
        // fit_to_screen looks the label up by this name, so the two must change together.
        photo_label->setObjectName(QStringLiteral("photo_%1").arg(index));
        photo_label->setPixmap(photo);
        photo_label->setFixedSize(400, 500);
        photo_label->setScaledContents(true);
        card->addWidget(photo_label, 0, Qt::AlignHCenter);
    }
    // The equal stretch gives both cards the same share of the row; fit_to_screen counts on it
    // when it halves the width.
    row->addLayout(card, 1);
    return name;
}

void AuthorsWidget::_build_ui() {
    auto* root = new QVBoxLayout(this);

    title_label = new QLabel(this);
    title_label->setStyleSheet(QStringLiteral("font-size:32pt; font-weight:700;"));
    title_label->setAlignment(Qt::AlignCenter);
    root->addWidget(title_label);

    auto* row = new QHBoxLayout();
    root->addLayout(row);
    name1_label = _add_card(row, 1, QStringLiteral("author1.jpg"), QStringLiteral("author1.png"));
    name2_label = _add_card(row, 2, QStringLiteral("author2.jpg"), QStringLiteral("author2.png"));

    root->addStretch(1);
    boss_label = new QLabel(this);
    boss_label->setStyleSheet(QStringLiteral("font-size:22pt; font-weight:600;"));
    boss_label->setAlignment(Qt::AlignCenter);
    boss_label->setWordWrap(true);
    // Full width with the text centred: a wrapped line needs the room to break in.
    root->addWidget(boss_label);
    root->addSpacing(12);

    back_btn = new QPushButton(this);
    back_btn->setFixedSize(200, 48);
    back_btn->setStyleSheet(QStringLiteral(
        "background:#313132;color:white;font-weight:600;font-size:20pt;border-radius:6px;"));
    connect(back_btn, &QPushButton::clicked, this, [this] { back_cb(); });
    root->addWidget(back_btn, 0, Qt::AlignHCenter);
    root->addSpacing(20);
}

void AuthorsWidget::fit_to_screen(QSize available) {
    // Fonts set by style sheets take effect on polishing, so the heights below would be measured
    // with the wrong fonts without it.
    ensurePolished();
    // Everything but the photographs, at the widths the screen gives: title, the cards'
    // top spacing and names, the supervisor line, the back button and the gaps between.
    const QMargins m = layout()->contentsMargins();
    const int spacing = std::max(0, layout()->spacing());
    const int inner = available.width() - m.left() - m.right();
    const int card = inner / 2 - 4;
    const int names =
        std::max(name1_label->heightForWidth(card), name2_label->heightForWidth(card));
    // The literal heights repeat the spacings and the button height set in _add_card and
    // _build_ui; a change there must be made here too.
    const int other = m.top() + m.bottom() + title_label->sizeHint().height() + 80 + 6 + names + 6 +
                      boss_label->heightForWidth(inner) + 12 + 48 + 20 + 4 * spacing;
    int h = std::clamp(available.height() - other, 100, 500);
    // Keeps a 4:5 photograph within its card. With inner = 760, card is 376 and h at most 460,
    // which gives a width of 368. Coming after the clamp, this limit can take h below 100.
    h = std::min(h, (card - 8) * 5 / 4);
    for (QLabel* p : {findChild<QLabel*>(QStringLiteral("photo_1")),
                      findChild<QLabel*>(QStringLiteral("photo_2"))}) {
        // The label is missing when neither picture file could be used.
        if (p) p->setFixedSize(h * 4 / 5, h);
    }
}

// Leaves the photograph size alone. A new text may wrap into a different number of lines, which
// fit_to_screen takes into account only when it runs afterwards.
void AuthorsWidget::update_language(Lang lang) {
    title_label->setText(ui_text(lang, "authors.title"));
    name1_label->setText(ui_text(lang, "authors.name1"));
    name2_label->setText(ui_text(lang, "authors.name2"));
    boss_label->setText(ui_text(lang, "boss"));
    back_btn->setText(ui_text(lang, "authors.back"));
}

QPixmap AuthorsWidget::_load_sticker(const QString& file_name, QSize box) const {
    const PreparedPicture picture = prepare_picture(image_path(file_name), box, true);
    if (!picture.ok()) {
        const QByteArray line = picture.error.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
        // Flushed so that the line appears at once even when standard output is a buffered pipe or
        // file.
        std::fflush(stdout);
    }
    return picture.pixmap;
}

}  // namespace statphys

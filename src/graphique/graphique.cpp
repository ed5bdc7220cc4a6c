/*
 * Draws the ticked columns of the table as curves against time, in a window with zoom, pan, a
 * readout of values and export to PNG or SVG. Donnees holds the rows, the window holds the time
 * range t0_ to t1_ and the ticks, and redessine turns them into decimated points and value ranges
 * that Traces paints over a chart whose own series stay empty. Mouse actions in the view only
 * change the range, through zoome and montre, which end in redessine. The series, points and value
 * ranges are parallel lists in the order of colonnes_montrees, so a change of ticks needs
 * refait_colonnes and then redessine before the next paint.
 */
#include "graphique.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace graphique {

namespace {

// A time of the table, read as the clock that wrote it, in the
// milliseconds of this system's clock that the date axis shows.
qint64 ms_locales(double t) {
    // Read as UTC, the seconds give back the very date and hour written in the table, with no
    // shift.
    const QDateTime lu = QDateTime::fromMSecsSinceEpoch(std::llround(t * 1000), Qt::UTC);
    // The same date and hour taken as local time: for t = 0 on a clock one hour ahead of UTC, the
    // result is -3600000, which the axis then shows as 00:00.
    return QDateTime(lu.date(), lu.time()).toMSecsSinceEpoch();
}

// Stays in UTC from end to end, so the text is what the table wrote. Milliseconds appear only when
// there is a fraction: 10.5 gives "1970-01-01 00:00:10.500", 10 gives "1970-01-01 00:00:10".
QString texte_temps(double t) {
    const QDateTime lu = QDateTime::fromMSecsSinceEpoch(std::llround(t * 1000), Qt::UTC);
    return lu.toString(t == std::floor(t) ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                          : QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace

// The decimated lines, drawn over the plot area with their gaps: Qt Charts'
// line series join every point to the next.
class Traces : public QGraphicsItem {
public:
    // As a child of the chart, the item is deleted with it and paints in its coordinates, those of
    // plotArea. The high z value puts the lines above the chart's own items.
    explicit Traces(FenetreGraphique* f) : QGraphicsItem(f->chart_), f_(f) { setZValue(100); }
    QRectF boundingRect() const override { return {QPointF(0, 0), f_->chart_->size()}; }
    // The bounding rectangle follows the chart's size, and the scene has to be told when it
    // changes, or it would go on using the old one.
    void geometrie_changee() { prepareGeometryChange(); }

    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF zone = f_->chart_->plotArea();
        const double dt = f_->t1_ - f_->t0_;
        // Written as a negation so that a NaN range is refused along with an empty or reversed
        // one.
        if (zone.isEmpty() || !(dt > 0)) return;
        p->setClipRect(zone);
        p->setRenderHint(QPainter::Antialiasing, false);
        // Each line as its segments, in one call: pieces between gaps are
        // many where values come and go, and a call each costs more than
        // their pixels.
        QVector<QLineF> segments;
        QVector<QRect> colonnes;
        for (std::size_t i = 0; i < f_->traces_.size(); ++i) {
            // Never equal for finite values: redessine adds a margin on both sides even to a flat
            // line, so the division below has a height to divide by.
            const auto [bas, haut] = f_->etendues_[i];
            const double ex = zone.width() / dt, ey = zone.height() / (haut - bas);
            segments.clear();
            colonnes.clear();
            // True while the previous point belongs to the same piece; a NaN point ends the piece,
            // and the next point is then not joined to it.
            bool suite = false;
            Point avant{0, 0};
            QPointF ici, la;
            for (const Point& pt : f_->traces_[i]) {
                if (std::isnan(pt.v)) {
                    suite = false;
                    continue;
                }
                // Pixels grow downwards, so the lowest value of the range falls on the bottom edge
                // and the highest on the top one.
                ici = {zone.left() + (pt.t - f_->t0_) * ex, zone.bottom() - (pt.v - bas) * ey};
                // A pixel column's lowest to highest value, at one time, is a
                // rectangle one pixel wide, filled at once where a line would
                // be drawn pixel by pixel; a piece's first point, alone
                // between two gaps, shows as a dot.
                if (suite && pt.t == avant.t) {
                    // On whole pixels: the raster engine's plain fill.
                    const int haut_px = static_cast<int>(std::lround(std::min(ici.y(), la.y())));
                    const int bas_px = static_cast<int>(std::lround(std::max(ici.y(), la.y())));
                    // The extra pixel counts both ends: from y = 40 to y = 44 makes 5 pixels, and
                    // two equal heights still leave one visible.
                    colonnes.append(QRect(static_cast<int>(std::lround(ici.x() - 0.5)), haut_px, 1,
                                          bas_px - haut_px + 1));
                } else
                    segments.append(QLineF(suite ? la : ici, ici));
                // Also kept after a rectangle: the line to the next pixel column starts from the
                // second of its two values, which is why decime puts the one nearer the incoming
                // line first.
                avant = pt;
                la = ici;
                suite = true;
            }
            // One pixel wide: the raster engine's thin-line path. A wider
            // pen strokes the zigzag of the pixel columns as polygons,
            // seconds for a few thousand points.
            const QColor couleur = f_->series_[i]->color();
            QPen crayon(couleur, 1);
            // The width stays one pixel whatever scale the painter applies.
            crayon.setCosmetic(true);
            p->setPen(crayon);
            p->drawLines(segments);
            // An outline would make each rectangle a pixel wider and taller than its fill.
            p->setPen(Qt::NoPen);
            p->setBrush(couleur);
            p->drawRects(colonnes);
        }
    }

private:
    FenetreGraphique* f_;
};

// The chart's view: the wheel zooms around the pointer, a drag pans, a drag
// with the right button (or Shift) draws the times to zoom to, and the
// values under the pointer show below.
class VueGraphique : public QChartView {
public:
    VueGraphique(QChart* c, FenetreGraphique* f) : QChartView(c, f), f_(f) {
        // Without tracking, moves would come only with a button held, and the values under the
        // pointer would not follow it.
        setMouseTracking(true);
        setRenderHint(QPainter::Antialiasing, false);
        setObjectName(QStringLiteral("VueGraphique"));
    }

protected:
    void wheelEvent(QWheelEvent* e) override {
        // One notch of a usual wheel is 120 units, and each notch forward keeps 0.8 of the range:
        // two notches give 0.64, one notch back 1.25. A purely sideways scroll counts as zero and
        // is left alone.
        const double crans = e->angleDelta().y() / 120.0;
        if (crans == 0) return;
        f_->zoome(std::pow(0.8, crans), f_->temps_en(e->position().x()));
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override {
        x_ = e->position().x();
        if (e->button() == Qt::RightButton ||
            (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ShiftModifier))) {
            // Made at the first use and then reused. Its being visible is what tells the move and
            // release handlers that a range is being drawn.
            if (!bande_) bande_ = new QRubberBand(QRubberBand::Rectangle, this);
            const QRectF zone = chart()->mapRectToScene(chart()->plotArea());
            haut_ = static_cast<int>(zone.top());
            bas_ = static_cast<int>(zone.bottom());
            bande_->setGeometry(QRect(QPoint(static_cast<int>(x_), haut_), QSize(1, bas_ - haut_)));
            bande_->show();
        } else if (e->button() == Qt::LeftButton) {
            glisse_ = true;
            // The range as it was at the press: montre changes the window's own during the drag,
            // and adding the whole distance to that one would count earlier moves again.
            t0_ = f_->vue_debut();
            t1_ = f_->vue_fin();
            setCursor(Qt::ClosedHandCursor);
        }
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const double x = e->position().x();
        if (glisse_) {
            // The times follow the pointer from where the drag began.
            const double largeur = chart()->plotArea().width();
            if (largeur > 0) {
                // Dragging right shows earlier times: 80 pixels out of 800 on a range of 100 s
                // moves both ends 10 s back.
                const double dt = (x - x_) / largeur * (t1_ - t0_);
                f_->montre(t0_ - dt, t1_ - dt);
            }
        } else if (bande_ && bande_->isVisible()) {
            // The smaller x is the left edge, so the band may be drawn in either direction.
            bande_->setGeometry(QRect(QPoint(static_cast<int>(std::min(x, x_)), haut_),
                                      QSize(static_cast<int>(std::abs(x - x_)) + 1, bas_ - haut_)));
        }
        // After the pan above, so that the pointer's place is converted with the new range.
        f_->Label_valeur->setText(f_->texte_valeurs(f_->temps_en(x)));
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (bande_ && bande_->isVisible()) {
            bande_->hide();
            const double x = e->position().x();
            // Under three pixels it counts as a click that slipped, and the range stays as it is.
            if (std::abs(x - x_) >= 3) {
                const double a = f_->temps_en(std::min(x, x_)), b = f_->temps_en(std::max(x, x_));
                f_->montre(a, b);
            }
        }
        glisse_ = false;
        unsetCursor();
        e->accept();
    }
    void leaveEvent(QEvent* e) override {
        f_->Label_valeur->clear();
        QChartView::leaveEvent(e);
    }

private:
    FenetreGraphique* f_;
    QRubberBand* bande_ = nullptr;
    bool glisse_ = false;
    // Where the button went down, in the view's pixels, and the range shown then.
    double x_ = 0, t0_ = 0, t1_ = 0;
    int haut_ = 0, bas_ = 0;
};

// The order matters: the view and the Traces item need chart_, the plot area's handler needs
// dessin_, and refait_colonnes at the end needs the time axis and the row of ticks. Qt::Window
// keeps it a separate window even with a parent.
FenetreGraphique::FenetreGraphique(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FenetreGraphique"));
    nomme();
    resize(1000, 600);
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignTop);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    axe_x_ = new QDateTimeAxis(chart_);
    chart_->addAxis(axe_x_, Qt::AlignBottom);
    vue = new VueGraphique(chart_, this);
    dessin_ = new Traces(this);
    // Decimation depends on the width alone, so a new height needs only a repaint. Comparing with
    // largeur_ also stops a loop: redessine changes the axes' labels, which may move the plot area
    // and bring the signal back here.
    connect(chart_, &QChart::plotAreaChanged, this, [this](const QRectF& zone) {
        dessin_->geometrie_changee();
        if (static_cast<int>(zone.width()) != largeur_) redessine();
    });

    auto* haut = new QHBoxLayout;
    ligne_cases_ = new QHBoxLayout;
    haut->addLayout(ligne_cases_);
    haut->addStretch();
    ComboBox_axes = new QComboBox(this);
    ComboBox_axes->setObjectName(QStringLiteral("ComboBox_axes"));
    // The handler below takes index 1 as normalised, and normalise sets the same indexes: the
    // order of these entries counts.
    ComboBox_axes->addItems({QStringLiteral("un axe par colonne"), QStringLiteral("normalisé")});
    connect(ComboBox_axes, &QComboBox::currentIndexChanged, this,
            [this](int i) { normalise(i == 1); });
    Button_tout = new QPushButton(QStringLiteral("Tout voir"), this);
    Button_tout->setObjectName(QStringLiteral("Button_tout"));
    Button_tout->setToolTip(QStringLiteral("Toute la durée du tableau (Échap)"));
    Button_tout->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Button_tout, &QPushButton::clicked, this, &FenetreGraphique::tout_voir);
    Button_png = new QPushButton(QStringLiteral("PNG..."), this);
    Button_png->setObjectName(QStringLiteral("Button_png"));
    Button_png->setToolTip(QStringLiteral("Enregistrer la vue en image PNG"));
    Button_svg = new QPushButton(QStringLiteral("SVG..."), this);
    Button_svg->setObjectName(QStringLiteral("Button_svg"));
    Button_svg->setToolTip(QStringLiteral("Enregistrer la vue en dessin SVG"));
    // An empty path means the dialog was cancelled. dossier_export is read at each click, so a
    // folder set later is taken into account.
    const auto exporte = [this](const QString& ext, bool (FenetreGraphique::*f)(const QString&)) {
        const QString chemin = QFileDialog::getSaveFileName(
            this, QStringLiteral("Enregistrer le graphique"),
            dossier_export + QStringLiteral("/graphique.") + ext,
            ext.toUpper() + QStringLiteral(" (*.") + ext + QLatin1Char(')'));
        if (!chemin.isEmpty()) (this->*f)(chemin);
    };
    // The local function is captured by copy because the click comes long after the constructor
    // has returned.
    connect(Button_png, &QPushButton::clicked, this,
            [exporte] { exporte(QStringLiteral("png"), &FenetreGraphique::exporte_png); });
    connect(Button_svg, &QPushButton::clicked, this,
            [exporte] { exporte(QStringLiteral("svg"), &FenetreGraphique::exporte_svg); });
    for (QWidget* w : {static_cast<QWidget*>(ComboBox_axes), static_cast<QWidget*>(Button_tout),
                       static_cast<QWidget*>(Button_png), static_cast<QWidget*>(Button_svg)})
        haut->addWidget(w);
    Label_valeur = new QLabel(this);
    Label_valeur->setObjectName(QStringLiteral("Label_valeur"));
    Label_valeur->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label_valeur->setMinimumHeight(Label_valeur->fontMetrics().height());
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(haut);
    colonne->addWidget(vue, 1);
    colonne->addWidget(Label_valeur);
    refait_colonnes();
}

FenetreGraphique::~FenetreGraphique() = default;

// The title holds the row count, so this is called again after each change of the data; the SVG
// export takes its title from here too.
void FenetreGraphique::nomme() {
    setWindowTitle(
        QStringLiteral("Graphique du tableau : %1 lignes - Glanette").arg(donnees_.nb_lignes()));
}

void FenetreGraphique::charge(std::string_view texte, char separateur) {
    // Only the columns shown are read: the same ticks for the same headings,
    // else the first three columns that hold numbers.
    const std::vector<std::string> intitules = Donnees::intitules_de(texte);
    // The count of ticks is compared as well: when suite comes here after a change of columns,
    // donnees_ already has the new headings, and only the ticks still belong to the old ones.
    const bool memes = intitules == donnees_.intitules() && coches_.size() == intitules.size();
    std::vector<bool> voulues = coches_;
    if (!memes) {
        voulues.assign(intitules.size(), false);
        // A first guess, read in the same pass as the times: if these three hold numbers, no other
        // pass over the text is needed.
        std::fill_n(voulues.begin(), std::min<std::size_t>(3, voulues.size()), true);
    }
    donnees_.charge(texte, separateur, voulues);
    nomme();
    if (!memes) {
        coches_.assign(intitules.size(), false);
        // With headings A, B, C, D where only A holds no number, A to C are already read, D is
        // read alone, and B, C and D are ticked. lit_colonne returns at once for a column already
        // read.
        for (std::size_t c = 0, n = 0; c < coches_.size() && n < 3; ++c) {
            donnees_.lit_colonne(texte, c);
            if (donnees_.a_des_nombres(c)) coches_[c] = true, ++n;
        }
        refait_colonnes();
    }
    // A view of everything grows or shrinks with the new table; a chosen range is kept.
    if (tout_)
        tout_voir();
    else
        redessine();
}

void FenetreGraphique::suite(std::string_view texte, std::size_t depuis) {
    // Taken before the data change, to know afterwards whether the view reached the last point.
    const double fin_avant = donnees_.fin();
    const std::size_t colonnes = donnees_.intitules().size();
    donnees_.suite(texte, depuis);
    nomme();
    // The ticks no longer match the columns, so charge chooses them again.
    if (donnees_.intitules().size() != colonnes) {
        charge(texte, donnees_.separateur());
        return;
    }
    // A view on the latest points follows them.
    const double fin = donnees_.fin();
    if (tout_) {
        tout_voir();
        return;
    }
    if (!std::isnan(fin_avant) && !std::isnan(fin) && t1_ >= fin_avant && fin > fin_avant) {
        // The right end goes to the new last time and the width is kept: a view of 40 to 100 s,
        // with the last point going from 100 to 110, becomes 50 to 110.
        const double d = fin - t1_;
        montre(t0_ + d, fin);
        return;
    }
    redessine();
}

// Gives a range of some width in every case: one day from 0 when no row has a time, and a minute
// around the time when there is just one. Setting tout_ makes later changes of the table widen the
// view too.
void FenetreGraphique::tout_voir() {
    double a = donnees_.debut(), b = donnees_.fin();
    if (std::isnan(a)) a = 0, b = 86400;
    if (a == b) a -= 30, b += 30;
    t0_ = a;
    t1_ = b;
    tout_ = true;
    redessine();
}

void FenetreGraphique::montre(double t0, double t1) {
    // A reversed, empty or NaN range is dropped and the present one stays, so that the divisions
    // by t1_ - t0_ keep a positive width.
    if (!(t1 > t0)) return;
    t0_ = t0;
    t1_ = t1;
    tout_ = false;
    redessine();
}

// Keeps `centre` at the same place on the screen. From 0 to 100 with a factor of 0.8 around 25,
// the width becomes 80, the part on the left stays a quarter, and the range is 5 to 85.
void FenetreGraphique::zoome(double facteur, double centre) {
    if (std::isnan(centre)) centre = (t0_ + t1_) / 2;
    // Never closer than a millisecond across the whole width.
    const double largeur = std::max((t1_ - t0_) * facteur, 1e-3);
    const double part = (centre - t0_) / (t1_ - t0_);
    montre(centre - part * largeur, centre - part * largeur + largeur);
}

void FenetreGraphique::coche(std::size_t colonne, bool montre) {
    // Nothing to do when the state is already the one asked for, which also covers a tick's signal
    // that brings no change.
    if (colonne >= coches_.size() || coches_[colonne] == montre) return;
    // The text is asked for only when a column is shown for the first time. Without a source the
    // column stays unread, and decime gives no points for it.
    if (montre && !donnees_.lue(colonne) && source) donnees_.lit_colonne(source(), colonne);
    coches_[colonne] = montre;
    refait_colonnes();
    redessine();
}

// In table order. The i-th column here is the i-th of series_, traces_ and etendues_, whatever its
// number in the table.
std::vector<std::size_t> FenetreGraphique::colonnes_montrees() const {
    std::vector<std::size_t> r;
    for (std::size_t c = 0; c < coches_.size(); ++c)
        if (coches_[c]) r.push_back(c);
    return r;
}

void FenetreGraphique::normalise(bool oui) {
    if (normalise_ == oui) return;
    // Set before the combo box below, whose change of index calls this method again: that second
    // call then finds nothing to do.
    normalise_ = oui;
    if (ComboBox_axes->currentIndex() != (oui ? 1 : 0)) ComboBox_axes->setCurrentIndex(oui ? 1 : 0);
    refait_colonnes();
    redessine();
}

void FenetreGraphique::refait_colonnes() {
    // The ticks, one a column of the table.
    const std::vector<std::string>& intitules = donnees_.intitules();
    // The boxes are remade only when the headings differ. A click on a box comes here through
    // coche, and deleting the boxes each time would destroy the one whose signal is still being
    // handled.
    if (cases.size() != intitules.size() ||
        !std::equal(
            cases.begin(), cases.end(), intitules.begin(),
            [](QCheckBox* c, const std::string& i) { return c->text() == QString::fromUtf8(i); })) {
        for (QCheckBox* c : cases)
            delete c;
        cases.clear();
        for (std::size_t k = 0; k < intitules.size(); ++k) {
            auto* c = new QCheckBox(QString::fromUtf8(intitules[k]), this);
            // Numbered as in the table, where column 1 is the time: the first value column is 2.
            c->setObjectName(QStringLiteral("CheckBox_colonne_%1").arg(k + 2));
            ligne_cases_->addWidget(c);
            connect(c, &QCheckBox::toggled, this, [this, k](bool oui) { coche(k, oui); });
            cases.push_back(c);
        }
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        // The boxes follow coches_ here, so their signals are held back from calling coche.
        // coches_ must already have one entry a heading.
        const QSignalBlocker garde(cases[k]);
        cases[k]->setChecked(coches_[k]);
    }
    // One empty series a shown column, for its colour and its place in the
    // legend; the lines themselves are the Traces'.
    chart_->removeAllSeries();
    // removeAllSeries has deleted the series, so these pointers are no longer valid.
    series_.clear();
    for (QValueAxis* a : axes_y_) {
        // removeAxis hands the axis back to the caller, hence the delete that follows.
        chart_->removeAxis(a);
        delete a;
    }
    axes_y_.clear();
    const std::vector<std::size_t> montrees = colonnes_montrees();
    for (std::size_t i = 0; i < montrees.size(); ++i) {
        auto* s = new QLineSeries;
        s->setName(QString::fromUtf8(intitules[montrees[i]]));
        chart_->addSeries(s);
        s->attachAxis(axe_x_);
        // Normalised, the first series makes the one axis and the others share it; otherwise
        // axes_y_[i] belongs to series_[i].
        if (!normalise_ || axes_y_.empty()) {
            auto* a = new QValueAxis;
            a->setTitleText(normalise_ ? QStringLiteral("normalisé") : s->name());
            // The axis must be in the chart before a series is attached to it. Sides alternate, so
            // that several axes do not pile up on the left.
            chart_->addAxis(a, i % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
            axes_y_.push_back(a);
        }
        s->attachAxis(axes_y_.back());
        series_.push_back(s);
    }
    // The chart gives a series its colour when it is added, so the axes can take it only now. A
    // shared axis keeps its neutral colour.
    for (std::size_t i = 0; i < series_.size() && !normalise_; ++i) {
        QPen p = axes_y_[i]->linePen();
        p.setColor(series_[i]->color());
        axes_y_[i]->setLinePen(p);
        axes_y_[i]->setLabelsColor(series_[i]->color());
    }
}

void FenetreGraphique::redessine() {
    const QRectF zone = chart_->plotArea();
    // Remembered for the plot area's handler, which calls back here only when this width changes.
    largeur_ = static_cast<int>(zone.width());
    // Before the first layout the plot area may have no width, and decime returns nothing for less
    // than one pixel.
    const int pixels = std::max(largeur_, 100);
    const std::vector<std::size_t> montrees = colonnes_montrees();
    traces_.clear();
    etendues_.clear();
    for (const std::size_t c : montrees) {
        traces_.push_back(donnees_.decime(c, t0_, t1_, pixels));
        double bas = HUGE_VAL, haut = -HUGE_VAL;
        // Only points inside the range count: decime adds the neighbours just outside it, and a
        // far value there would flatten the visible line.
        for (const Point& p : traces_.back())
            if (p.t >= t0_ && p.t <= t1_ && !std::isnan(p.v)) {
                bas = std::min(bas, p.v);
                haut = std::max(haut, p.v);
            }
        // Still crossed when no value was found: any plain range will do.
        if (bas > haut) bas = 0, haut = 1;
        // Values from 10 to 20 give 9.5 to 20.5. A flat line has no height to take 5 % of, so its
        // own size serves: 100 gives 95 to 105, and 0 gives -0.5 to 0.5.
        const double marge = haut > bas ? (haut - bas) * 0.05 : std::max(std::abs(bas) * 0.05, 0.5);
        etendues_.emplace_back(bas - marge, haut + marge);
    }
    axe_x_->setRange(QDateTime::fromMSecsSinceEpoch(ms_locales(t0_)),
                     QDateTime::fromMSecsSinceEpoch(ms_locales(t1_)));
    const double duree = t1_ - t0_;
    // Seconds show under two days, the year and minutes under 300 days, and the date alone beyond:
    // a week is labelled as "dd/MM/yy hh:mm".
    axe_x_->setFormat(duree < 2 * 86400     ? QStringLiteral("dd/MM hh:mm:ss")
                      : duree < 300 * 86400 ? QStringLiteral("dd/MM/yy hh:mm")
                                            : QStringLiteral("dd/MM/yyyy"));
    // The shared axis just reads 0 to 1. The points are not rescaled, since Traces already
    // stretches each line over its own range in etendues_.
    for (std::size_t i = 0; i < axes_y_.size(); ++i) {
        if (normalise_)
            axes_y_[i]->setRange(0, 1);
        else
            axes_y_[i]->setRange(etendues_[i].first, etendues_[i].second);
    }
    // The series are empty, so the item that holds the lines has to be told to repaint.
    dessin_->update();
}

// Goes from the view's pixels to the scene's, then to the chart's, where plotArea is given. With
// the area starting at 50 and 800 wide, x = 250 on a range of 0 to 100 s gives 25. Left or right
// of the area, the time falls outside the range.
double FenetreGraphique::temps_en(double x_vue) const {
    const QRectF zone = chart_->plotArea();
    const QPointF dans_chart =
        chart_->mapFromScene(vue->mapToScene(QPoint(static_cast<int>(x_vue), 0)));
    if (zone.width() <= 0) return t0_;
    return t0_ + (dans_chart.x() - zone.left()) / zone.width() * (t1_ - t0_);
}

// All values come from the one row nearest in time, so a column with a gap there shows "-" even if
// its neighbours have numbers.
QString FenetreGraphique::texte_valeurs(double t) const {
    const std::size_t ligne = donnees_.ligne_proche(t);
    if (ligne == Donnees::npos) return {};
    QString r = texte_temps(donnees_.temps(ligne));
    for (const std::size_t c : colonnes_montrees()) {
        const double v = donnees_.valeur(c, ligne);
        // Seven digits are about what the stored floats can hold; more would show rounding noise.
        QString nombre = std::isnan(v) ? QStringLiteral("-") : QString::number(v, 'g', 7);
        // QString::number writes a point in every locale, so the table's own separator is put back
        // by hand.
        nombre.replace(QLatin1Char('.'), QLatin1Char(donnees_.separateur()));
        r += QStringLiteral("    ") + QString::fromUtf8(donnees_.intitules()[c]) +
             QStringLiteral(" : ") + nombre;
    }
    return r;
}

bool FenetreGraphique::exporte_png(const QString& chemin) {
    // The format is given outright, so the file is a PNG whatever its extension.
    return vue->grab().save(chemin, "PNG");
}

bool FenetreGraphique::exporte_svg(const QString& chemin) {
    QSvgGenerator svg;
    svg.setFileName(chemin);
    svg.setSize(vue->size());
    // A view box of the same size as the drawing makes one unit one pixel of the view.
    svg.setViewBox(QRect(QPoint(0, 0), vue->size()));
    svg.setTitle(windowTitle());
    QPainter p;
    // Fails when the file cannot be opened for writing.
    if (!p.begin(&svg)) return false;
    vue->render(&p);
    // Ending the painter completes the drawing, so its result is the one to return.
    return p.end();
}

} // namespace graphique

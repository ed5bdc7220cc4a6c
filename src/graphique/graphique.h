// The chart of the SCAN table: each ticked column against the time, on Qt
// Charts' axes and legend, the lines decimated to the pixels and drawn with
// their gaps. A window of its own, not modal, fed with the table text as the
// main window changes it.
#pragma once

#include "donnees.h"

#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;
class QLabel;
class QPushButton;
class QHBoxLayout;

namespace graphique {

class Traces;

class FenetreGraphique : public QWidget {
    Q_OBJECT
public:
    explicit FenetreGraphique(QWidget* parent = nullptr);
    ~FenetreGraphique() override;

    // The table text anew, with the decimal separator of its numbers.
    void charge(std::string_view texte, char separateur);
    // The table text changed from byte `depuis` on: the rows before stay, the
    // others are read again and their points drawn. A view that showed the
    // latest points follows them; another keeps its place.
    void suite(std::string_view texte, std::size_t depuis);

    // The times shown, in seconds as the table writes them (no time zone).
    void montre(double t0, double t1);
    double vue_debut() const { return t0_; }
    double vue_fin() const { return t1_; }
    // The whole range, and then follows the table's end.
    void tout_voir();
    // Zoom by `facteur` (below 1 closer) around the time `centre`.
    void zoome(double facteur, double centre);

    // The table's text as it stands: a column ticked is read from it then.
    std::function<std::string_view()> source;

    // Column `colonne` (0 for the table's second column) shown or not.
    void coche(std::size_t colonne, bool montre);
    std::vector<std::size_t> colonnes_montrees() const;
    // One axis a column (false), or every column scaled to its visible
    // range on one axis (true).
    void normalise(bool oui);

    // The points drawn for each shown column, in the order of
    // colonnes_montrees(); a NaN value is a gap.
    const std::vector<std::vector<Point>>& traces() const { return traces_; }
    const Donnees& donnees() const { return donnees_; }

    // The time under a point of the chart's view, and what the table holds
    // at the nearest row, as the window shows it under the pointer.
    double temps_en(double x_vue) const;
    QString texte_valeurs(double t) const;

    bool exporte_png(const QString& chemin);
    bool exporte_svg(const QString& chemin);
    // Where the export dialogs open.
    QString dossier_export;

    QChartView* vue = nullptr;
    QLabel* Label_valeur = nullptr;
    QPushButton *Button_tout = nullptr, *Button_png = nullptr, *Button_svg = nullptr;
    QComboBox* ComboBox_axes = nullptr;
    std::vector<QCheckBox*> cases;

private:
    // The title counts the table's rows.
    void nomme();
    void refait_colonnes();
    void redessine();
    friend class Traces;

    Donnees donnees_;
    double t0_ = 0, t1_ = 1;
    bool tout_ = true;
    bool normalise_ = false;
    std::vector<bool> coches_;
    std::vector<std::vector<Point>> traces_;
    // Each shown column's value range on the chart.
    std::vector<std::pair<double, double>> etendues_;
    QHBoxLayout* ligne_cases_ = nullptr;
    QChart* chart_ = nullptr;
    QDateTimeAxis* axe_x_ = nullptr;
    std::vector<QValueAxis*> axes_y_;
    std::vector<QLineSeries*> series_;
    Traces* dessin_ = nullptr;
    int largeur_ = 0; // of the plot area the lines were decimated for
};

} // namespace graphique

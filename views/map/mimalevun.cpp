// The "Automatic" dialog and the even spread of levels it asks for.
#include "views/map/mimalevun.h"

#include "platform/controls/StdCtrls.h"
#include "survey/Supermath2d.h"
#include "views/map/PseudoSection2dContours.h"

#include <cmath>

Tmimalevfrm::Tmimalevfrm(TComponent* AOwner) : TForm(AOwner) {}

void Tmimalevfrm::Publish(TPublisher<Tmimalevfrm>& P) {
  P.Field("Edit3", &Tmimalevfrm::Edit3);
  P.Field("Edit1", &Tmimalevfrm::Edit1);
  P.Field("CheckBox1", &Tmimalevfrm::CheckBox1);
  P.Field("Button1", &Tmimalevfrm::Button1);
  P.Method("Button1Click", &Tmimalevfrm::Button1Click);
}

void Tmimalevfrm::Button1Click(TObject*) { SetModalResult(mrOk); }

bool SpreadLevels(Double Min, Double Max, bool Logarithmic, std::vector<Double>& Levels) {
  // Infinities and NaN are turned away along with the no-data value, since the arithmetic below
  // would carry them into the levels.
  const bool Values = Min != NoDataValue && Max != NoDataValue && std::isfinite(Min) && std::isfinite(Max);
  if (!Values || !(Min < Max) || (Logarithmic && !(Min > 0)) || Levels.empty()) return false;
  // M counts the intervals, one fewer than the levels; an empty list was refused above, so the
  // subtraction cannot wrap.
  const size_t M = Levels.size() - 1;
  // With a single level, T would be 0 / 0.
  if (M == 0) {
    Levels[0] = Min;
    return true;
  }
  for (size_t I = 0; I <= M; ++I) {
    const Double T = static_cast<Double>(I) / static_cast<Double>(M);
    // From 1 to 100 with three levels, T runs 0, 0.5, 1 and the logarithmic branch gives 1, 10,
    // 100.
    Levels[I] = Logarithmic ? std::exp(std::log(Min) + (std::log(Max) - std::log(Min)) * T) : ValueBetween(Min, Max, T);
  }
  RoundLevels(Levels, Min, Max);
  return true;
}

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace iplug {

// One automatable parameter. Values are stored atomically so that the audio
// thread, the host's automation thread and the user-interface thread may read
// and write them at any time.
class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble,
  };

  enum EParamUnit
  {
    kUnitCustom,
    kUnitPercentage,
    kUnitMilliseconds,
    kUnitDB,
    kUnitFrequency,
  };

  // How a shape's normalised values are spread over the range, as the editor sees it.
  enum EDisplayType
  {
    kDisplayLinear = 0,
    kDisplayLog = 1,
    kDisplayExp = 2,
    kDisplaySquared = 3,
    kDisplaySquareRoot = 4,
    kDisplayCubed = 5,
    kDisplayCubeRoot = 6,
  };

  enum EFlags
  {
    kNoFlags = 0,
    kFlagStepped = 2,
    kFlagMeta = 16,
  };

  using DisplayFunc = std::function<void(double value, std::string& display)>;

  // Maps values to normalised 0..1 values and back.
  struct Shape
  {
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const = 0;
    virtual void Init(const IParam& /*param*/) {}
    virtual EDisplayType GetDisplayType() const = 0;
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  struct ShapeLinear : Shape
  {
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeLinear>(*this); }
    EDisplayType GetDisplayType() const override { return kDisplayLinear; }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  // v = lo * (max / lo)^n, with lo = min, or 1e-8 when min is 0 or less.
  struct ShapeExp : Shape
  {
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeExp>(*this); }
    void Init(const IParam& param) override;
    EDisplayType GetDisplayType() const override { return kDisplayLog; }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;

    double mLow = 1.0;    // lo
    double mRatio = 1.0;  // max / lo
  };

  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitBool(const char* name, bool defaultValue = false, const char* label = "", int flags = 0,
                const char* group = "", const char* offText = "off", const char* onText = "on");
  void InitInt(const char* name, int defaultValue, int minVal, int maxVal, const char* label = "",
               int flags = 0, const char* group = "");
  void InitFrequency(const char* name, double defaultValue, double minVal, double maxVal, double step,
                     int flags = 0, const char* group = "");
  void InitMilliseconds(const char* name, double defaultValue, double minVal, double maxVal,
                        int flags = 0, const char* group = "");
  void InitPercentage(const char* name, double defaultValue, double minVal, double maxVal,
                      int flags = 0, const char* group = "");
  void InitGain(const char* name, double defaultValue, double minVal, double maxVal, double step,
                int flags = 0, const char* group = "");
  void InitDouble(const char* name, double defaultValue, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "",
                  const Shape& shape = ShapeLinear(), EParamUnit unit = kUnitCustom,
                  DisplayFunc displayFunc = nullptr);

  // Values in the parameter's own unit.
  double Value() const { return mValue.load(); }
  bool Bool() const { return Value() >= 0.5; }
  int Int() const { return static_cast<int>(Value()); }
  // Snaps (stepped parameters), clamps and stores. A NaN leaves the value unchanged.
  void Set(double value);
  void SetToDefault() { Set(mDefault); }
  // Step rounding (halves away from zero) for stepped parameters, then clamping.
  double Constrain(double value) const;

  // Normalised 0..1 values through the shape.
  double ToNormalized(double value) const;
  double FromNormalized(double normalized) const;
  double GetNormalized() const { return ToNormalized(Value()); }
  void SetNormalized(double normalized);

  // Display
  void SetDisplayText(double value, const char* text);
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  // The text of the first entry equal to value, or nullptr.
  const char* GetDisplayTextForValue(double value) const;
  void GetDisplayText(double value, std::string& display) const;
  void GetDisplayText(std::string& display) const { GetDisplayText(Value(), display); }
  int GetDisplayPrecision() const { return mDisplayPrecision; }

  // Appends this parameter's description for the editor page.
  void GetJSON(std::string& json, int idx) const;

  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  int GetFlags() const { return mFlags; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetMeta() const { return (mFlags & kFlagMeta) != 0; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetDefault() const { return mDefault; }
  double GetStep() const { return mStep; }
  const Shape& GetShape() const { return *mShape; }
  EDisplayType GetDisplayType() const { return mShape->GetDisplayType(); }

private:
  void Init(EParamType type, const char* name, double defaultValue, double minVal, double maxVal,
            double step, const char* label, int flags, const char* group, const Shape& shape,
            EParamUnit unit, DisplayFunc displayFunc);

  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  double mMin = 0.0;
  double mMax = 1.0;
  double mDefault = 0.0;
  double mStep = 1.0;
  int mFlags = 0;
  int mDisplayPrecision = 0;
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunc;
  std::vector<std::pair<double, std::string>> mDisplayTexts;
  std::atomic<double> mValue{0.0};
};

}  // namespace iplug

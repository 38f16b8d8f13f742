#pragma once

#include <memory>
#include <vector>

#include "framework/midi_msg.h"
#include "framework/param.h"
#include "framework/param_source.h"

namespace iplug {

// The plug-in's side of the conversation with its editor. It owns the
// parameter objects. Senders do nothing here; an editor implementation
// overrides them.
class IEditorDelegate
{
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  IParam* GetParam(int paramIdx);
  const IParam* GetParam(int paramIdx) const;
  int NParams() const { return static_cast<int>(mParams.size()); }

  // Notifications
  virtual void OnParamChangeUI(int /*paramIdx*/, EParamSource /*source*/) {}
  virtual void OnUIOpen() { SendCurrentParamValuesFromDelegate(); }
  virtual bool OnMessage(int /*msgTag*/, int /*ctrlTag*/, int /*dataSize*/, const void* /*data*/) { return false; }
  // After a state restore or preset recall.
  virtual void OnRestoreState() { SendCurrentParamValuesFromDelegate(); }

  // Plug-in to editor
  virtual void SendParameterValueFromDelegate(int /*paramIdx*/, double /*value*/, bool /*normalized*/) {}
  virtual void SendControlValueFromDelegate(int /*ctrlTag*/, double /*normalizedValue*/) {}
  virtual void SendControlMsgFromDelegate(int /*ctrlTag*/, int /*msgTag*/, int /*dataSize*/ = 0,
                                          const void* /*data*/ = nullptr) {}
  virtual void SendArbitraryMsgFromDelegate(int /*msgTag*/, int /*dataSize*/ = 0, const void* /*data*/ = nullptr) {}
  virtual void SendMidiMsgFromDelegate(const IMidiMsg& /*msg*/) {}
  // Every parameter's current value, in index order.
  void SendCurrentParamValuesFromDelegate();

  // Editor to plug-in
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue);
  virtual void BeginInformHostOfParamChangeFromUI(int /*paramIdx*/) {}
  virtual void EndInformHostOfParamChangeFromUI(int /*paramIdx*/) {}
  virtual void SendArbitraryMsgFromUI(int msgTag, int ctrlTag = -1, int dataSize = 0, const void* data = nullptr);
  virtual void SendMidiMsgFromUI(const IMidiMsg& /*msg*/) {}

protected:
  std::vector<std::unique_ptr<IParam>> mParams;
};

}  // namespace iplug

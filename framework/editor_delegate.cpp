/*
 * Holds one default parameter per index from construction and turns editor-side calls into the
 * delegate's notification hooks.
 */
#include "framework/editor_delegate.h"

namespace iplug {

IEditorDelegate::IEditorDelegate(int nParams)
{
  // A negative count creates no parameters.
  for (int i = 0; i < nParams; ++i)
    mParams.push_back(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

IParam* IEditorDelegate::GetParam(int paramIdx)
{
  return (paramIdx >= 0 && paramIdx < NParams()) ? mParams[static_cast<std::size_t>(paramIdx)].get() : nullptr;
}

const IParam* IEditorDelegate::GetParam(int paramIdx) const
{
  return (paramIdx >= 0 && paramIdx < NParams()) ? mParams[static_cast<std::size_t>(paramIdx)].get() : nullptr;
}

void IEditorDelegate::SendCurrentParamValuesFromDelegate()
{
  // Values go out unnormalized, the third argument being false.
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
}

void IEditorDelegate::SendParameterValueFromUI(int paramIdx, double /*normalizedValue*/)
{
  // Out-of-range indices are ignored; the normalized value itself is not used here, only the
  // notification with source kUI.
  if (GetParam(paramIdx))
    OnParamChangeUI(paramIdx, kUI);
}

void IEditorDelegate::SendArbitraryMsgFromUI(int msgTag, int ctrlTag, int dataSize, const void* data)
{
  OnMessage(msgTag, ctrlTag, dataSize, data);
}

}  // namespace iplug

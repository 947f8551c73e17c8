local function parts(n, k)
  if n == 0 then
    return 1
  elseif n < 0 or k == 0 then
    return 0
  else
    return parts(n - k, k) + parts(n, k - 1)
  end
end
local s = 0
for r = 1, 36 do
  s = (s * 13 + parts(30 + r % 5, 12)) % 1000003
end
print("result " .. s)

local function c(n, k)
  if k == 0 or k == n then
    return 1
  else
    return c(n - 1, k - 1) + c(n - 1, k)
  end
end
local s = 0
for r = 1, 3 do
  s = (s * 7 + c(20 + r, 10)) % 100003
end
print("result " .. s)

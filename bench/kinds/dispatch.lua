local s, n = 0, 0
local function l3000()
  if s > 30000 then s = s - 30000 end
end
local function l1000(k)
  s = (s + n * 7 + k % 11) % 65521
end
local function l2000()
  s = (s * 3 + 1) % 65521
  l3000()
end
for k = 1, 2400000 do
  n = k & 3
  l1000(k)
  if n == 0 then l2000() end
end
print("result " .. s)

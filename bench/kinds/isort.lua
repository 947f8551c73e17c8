local a, n, check = {}, 2000, 0
for pass = 1, 4 do
  local seed = pass
  for i = 1, n do
    seed = (seed * 1103515245 + 12345) % 2147483648
    a[i] = (seed // 65536) % 10000
  end
  for i = 2, n do
    local v = a[i]
    local j = i - 1
    while j >= 1 do
      if a[j] <= v then break end
      a[j + 1] = a[j]
      j = j - 1
    end
    a[j + 1] = v
  end
  check = check + a[1] + a[n // 2] * 3 + a[n] * 7
end
print("result " .. check)
